// Renders a lens view inside the application's real provider stack, signed in
// as an agency of a fresh account-service stand-in. Settings are read when the
// modules are first imported, so everything under test is imported here, after
// the stand-in is up.
import type { ComponentType, ReactNode } from 'react';
import { connectToStandin } from '@/data/integration/standinSession';

export async function connectLensHarness() {
  const env = await connectToStandin();
  const [{ SharedProviders }, { GlobalRefreshProvider }, { DataLayerProvider }, { LensCacheProvider }, { APP_IDENTIFIER }] =
    await Promise.all([
      import('@/shared/providers/SharedProviders'),
      import('@/data/GlobalRefreshProvider'),
      import('@/data/DataLayerProvider'),
      import('../../../framework/LensCacheProvider'),
      import('@/shared/settings'),
    ]);

  const Stack: ComponentType<{ children: ReactNode }> = ({ children }) => (
    <SharedProviders appId={APP_IDENTIFIER}>
      <GlobalRefreshProvider>
        <DataLayerProvider>
          <LensCacheProvider>{children}</LensCacheProvider>
        </DataLayerProvider>
      </GlobalRefreshProvider>
    </SharedProviders>
  );
  return { env, Stack };
}
