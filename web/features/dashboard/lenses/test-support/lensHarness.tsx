// Renders lens views inside the application's real provider stack, signed in
// as an agency of a fresh account-service stand-in. Settings are read when the
// modules are first imported, so everything under test is imported here, after
// the stand-in is up.
import { render, type RenderOptions } from '@testing-library/react';
import type { ComponentType, ReactElement, ReactNode } from 'react';
import { afterAll, beforeAll, beforeEach, vi } from 'vitest';
import { connectToStandin } from '@/lib/data/integration/standinSession';
import type { LensViewProps } from '../../framework/types';

// Months of the demo dataset that never move.
export const FEBRUARY_TO_MARCH_2024 = { startDate: '2024-02-01', endDate: '2024-03-31', statuses: [] };
export const MARCH_2024 = { startDate: '2024-03-01', endDate: '2024-03-31', statuses: [] };

// The whole euros an amount text such as "€12,345" names.
export const euros = (text: string) => Number(text.replace(/[^0-9-]/g, ''));

type Lens = (props: LensViewProps) => ReactElement;
type Env = Awaited<ReturnType<typeof connectToStandin>>;

async function connectLensHarness() {
  const env = await connectToStandin();
  const [
    { SharedProviders },
    { GlobalRefreshProvider },
    { DataLayerProvider },
    { LensCacheProvider },
    { APP_IDENTIFIER },
  ] = await Promise.all([
    import('@/lib/providers/SharedProviders'),
    import('@/lib/data/GlobalRefreshProvider'),
    import('@/lib/data/DataLayerProvider'),
    import('../../framework/LensCacheProvider'),
    import('@/lib/settings'),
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

// Called inside a describe block: starts a stand-in for the block, imports
// the lens once it is up, and starts every test with an empty per-run cache
// and the debug lines of the console quiet.
export function lensAgainstStandin(importLens: () => Promise<Lens>) {
  let harness: { env: Env; Stack: ComponentType<{ children: ReactNode }>; Lens: Lens } | undefined;
  const connected = () => {
    if (!harness) throw new Error('the stand-in is not up');
    return harness;
  };

  beforeAll(async () => {
    const { env, Stack } = await connectLensHarness();
    harness = { env, Stack, Lens: await importLens() };
  }, 30_000);
  afterAll(() => harness?.env.standin.stop());
  beforeEach(() => {
    sessionStorage.clear();
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
  });

  return {
    get env() {
      return connected().env;
    },
    get Lens() {
      return connected().Lens;
    },
    // Anything, the lens included, inside the provider stack (kept on rerender).
    render: (ui: ReactElement, options?: Omit<RenderOptions, 'wrapper'>) =>
      render(ui, { ...options, wrapper: connected().Stack }),
    renderLens(props: LensViewProps) {
      const { Lens } = connected();
      return this.render(<Lens {...props} />);
    },
  };
}
