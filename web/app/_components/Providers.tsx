'use client';

import type { ReactNode } from 'react';
import { DataLayerProvider } from '@/data/DataLayerProvider';
import { GlobalRefreshProvider } from '@/data/GlobalRefreshProvider';
import { SharedProviders } from '@/shared/providers/SharedProviders';
import { APP_IDENTIFIER } from '@/shared/settings';

// The fixed provider stack: the shared account and integration providers,
// then the data layer with its global refresh counter.
export function Providers({ children }: { children: ReactNode }) {
  return (
    <SharedProviders appId={APP_IDENTIFIER}>
      <GlobalRefreshProvider>
        <DataLayerProvider>{children}</DataLayerProvider>
      </GlobalRefreshProvider>
    </SharedProviders>
  );
}
