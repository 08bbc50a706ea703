'use client';

import type { ReactNode } from 'react';
import { TopBar } from '@/ui/TopBar';
import { ProtectedWithAuthFlow } from '@/features/integrations/gate/ProtectedWithAuthFlow';
import { UpdateBanner } from '@/features/updates/UpdateBanner';
import { AppSidebar } from './AppSidebar';

// The frame of the protected routes: update banner, title bar, sidebar and
// the page.
export function AppLayout({ children }: { children: ReactNode }) {
  return (
    <ProtectedWithAuthFlow appName="Veltrano">
      <div className="flex h-full w-full flex-col bg-transparent">
        <UpdateBanner />
        <TopBar appName="Veltrano" iconSrc="/icon.png" enableFullscreen darkMode />
        <div className="flex flex-1 overflow-hidden">
          <AppSidebar />
          <main className="flex-1 overflow-y-auto">{children}</main>
        </div>
      </div>
    </ProtectedWithAuthFlow>
  );
}
