'use client';

import type { ReactNode } from 'react';
import { DataLayerProvider } from '@/lib/data/DataLayerProvider';
import { GlobalRefreshProvider } from '@/lib/data/GlobalRefreshProvider';
import { LocalFileNotice } from '@/features/local-files/LocalFileNotice';
import { SharedProviders } from '@/lib/providers/SharedProviders';
import { APP_IDENTIFIER } from '@/lib/settings';

// The fixed provider stack: the shared account and integration providers,
// then the data layer with its global refresh counter. Beside the page, the
// shell's word about local files it could not read.
export function Providers({ children }: { children: ReactNode }) {
  return (
    <SharedProviders appId={APP_IDENTIFIER}>
      <LocalFileNotice />
      <GlobalRefreshProvider>
        <DataLayerProvider>{children}</DataLayerProvider>
      </GlobalRefreshProvider>
    </SharedProviders>
  );
}
