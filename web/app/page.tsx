'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { useAuth } from '@/lib/auth/AuthProvider';
import { DRAG_REGION_ATTRIBUTE } from '@/lib/desktop/window';
import { TopBar } from '@/ui/TopBar';
import { AuthFlow } from '@/features/sign-in/AuthFlow';
import { SpinningRing } from '@/ui/Spinner';

export default function HomePage() {
  const router = useRouter();
  const { user, isInitializing } = useAuth();

  useEffect(() => {
    try {
      sessionStorage.clear();
      console.log('[Login] Cleared session storage (lens cache)');
    } catch (error) {
      console.error('[Login] Failed to clear session storage:', error);
    }
  }, []);

  useEffect(() => {
    if (!isInitializing && user) router.push('/dashboard');
  }, [user, isInitializing, router]);

  if (isInitializing || user) {
    return (
      <div className="flex h-full flex-col">
        <div className="h-8 w-full shrink-0" {...{ [DRAG_REGION_ATTRIBUTE]: '' }} />
        <main className="flex flex-1 items-center justify-center">
          <SpinningRing sizeClassName="h-6 w-6 border-2" colourClassName="border-zinc-700 border-t-zinc-400" />
        </main>
      </div>
    );
  }

  return (
    <div className="flex h-full flex-col">
      <TopBar appName="Veltrano" iconSrc="/icon.png" variant="minimal" darkMode />
      <main className="flex-1 p-8 md:p-16">
        <div className="flex w-full max-w-sm flex-col gap-6">
          <AuthFlow appName="Veltrano" redirectPath="/dashboard" iconSrc="/icon-app.png" />
        </div>
      </main>
    </div>
  );
}
