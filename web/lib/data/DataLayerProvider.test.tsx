import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider, useAuth, type AuthContextValue } from '@/lib/auth/AuthProvider';
import { resetDesktopProbeForTesting } from '@/lib/storage/desktop-probe';
import { resetSettingsStoreForTesting } from '@/lib/storage/settings-store';
import { resetPerRunMapForTesting } from '@/lib/storage/storage';
import { installFakeShell, type FakeShell } from '@/test/fake-shell';
import { DataLayerProvider, useDataLayer } from './DataLayerProvider';
import { DataService } from './DataService';
import type { DataLayerApi } from './layer/DataLayer';
import { useDataService } from './useDataService';

// The account service is not reachable here: the integrations provider is
// reduced to the owner of the selected KEVRA integration, and the service's
// one network read, of a month's events, answers nothing.
const integrations = vi.hoisted(() => ({ owner: null as string | null }));
vi.mock('@/lib/integrations/IntegrationsProvider', () => ({
  useIntegrationsContext: () => ({ loading: false, allIntegrations: [], getOwnerUserId: () => integrations.owner }),
}));

let shell: FakeShell;
beforeEach(() => {
  resetDesktopProbeForTesting();
  resetSettingsStoreForTesting();
  resetPerRunMapForTesting();
  shell = installFakeShell();
  vi.spyOn(console, 'debug').mockImplementation(() => undefined);
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe('DataLayerProvider with the service hook', () => {
  it('follows a change of owner and a sign-out once for every caller of the service', async () => {
    const service = DataService.getInstance();
    const monthLoads = vi.spyOn(service, 'getEvents').mockResolvedValue([]);
    const clearDataCache = vi.spyOn(service, 'clearDataCache');
    const clearCache = vi.spyOn(service, 'clearCache');
    const seen: { auth: AuthContextValue | null; layer: DataLayerApi | null } = { auth: null, layer: null };
    function Lens() {
      useDataService();
      seen.layer = useDataLayer();
      return null;
    }
    function AuthProbe() {
      seen.auth = useAuth();
      return null;
    }
    const page = () => (
      <AuthProvider>
        <AuthProbe />
        <DataLayerProvider>
          <Lens />
          <Lens />
        </DataLayerProvider>
      </AuthProvider>
    );

    integrations.owner = 'o1';
    const view = render(page());
    await waitFor(() => expect(seen.auth?.isInitializing).toBe(false));
    await act(async () => seen.auth!.loginUser({ id: 'u1', email: 'u1@example.com', access_token: 'token-u1' }));
    expect([service.userId, service.integrationOwnerUserId]).toEqual(['u1', 'o1']);
    await seen.layer!.preloadMonths(['2025-04']);
    await seen.layer!.preloadMonths(['2025-04']);
    expect(monthLoads).toHaveBeenCalledTimes(1);

    integrations.owner = 'o2';
    view.rerender(page());
    expect(service.integrationOwnerUserId).toBe('o2');
    expect(clearDataCache).toHaveBeenCalledTimes(1);
    await seen.layer!.preloadMonths(['2025-04']);
    expect(monthLoads).toHaveBeenCalledTimes(2);

    await act(() => seen.auth!.signOut());
    expect([service.userId, service.integrationOwnerUserId]).toEqual([null, null]);
    expect(clearCache).toHaveBeenCalledTimes(1);
    await seen.layer!.preloadMonths(['2025-04']);
    expect(monthLoads).toHaveBeenCalledTimes(3);
  });
});
