import { render, screen, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import userEvent from '@testing-library/user-event';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { FakeShell } from '../../../test/fake-shell';
import { addIntegration, signInWithCode, uniqueEmail } from '../../../test/accountSession';
import type { RunningStandin } from '../../../test/standin';
import { startStandinWithShell } from '../../../test/standinWithShell';

vi.mock('next/navigation', () => ({ useRouter: () => ({ push: vi.fn() }) }));

// The access gate around the integrations page, through the real providers
// against the stand-in: the spinner cover waits for the first read of the
// user's integrations only; the refresh after a saved key leaves the page,
// and its open share panel, where they are.
describe('the access gate while the integrations refresh', () => {
  let standin: RunningStandin;
  let shell: FakeShell;
  let modules: Awaited<ReturnType<typeof load>>;

  async function load() {
    const [client, auth, appConfig, provider, gate, page, settings] = await Promise.all([
      import('../../../lib/auth/client'),
      import('../../../lib/auth/AuthProvider'),
      import('../../../lib/app-config/AppConfigProvider'),
      import('../../../lib/integrations/IntegrationsProvider'),
      import('./ProtectedWithAuthFlow'),
      import('../page/IntegrationsPage'),
      import('../../../lib/settings'),
    ]);
    return { ...client, ...auth, ...appConfig, ...provider, ...gate, ...page, settings };
  }

  beforeAll(async () => {
    ({ standin, shell } = await startStandinWithShell());
    modules = await load();
    await modules.authReady;
    // A platform checked by length alone, so that saving needs no validation request.
    await standin.setSwitches([
      {
        path: '/functions/v1/fetch-app-config',
        method: 'POST',
        status: 200,
        body: { name: 'Veltrano', required_integrations: ['hubspot'] },
      },
    ]);
    const owner = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('gate'));
    await addIntegration(modules.centralAuthClient, owner.id, 'hubspot', 'x');
  });
  afterAll(async () => {
    shell?.uninstall();
    await standin?.stop();
  });

  // Every value of the context's loading flag, so the test can tell when its refresh is over.
  const contextLoading: boolean[] = [];
  function ContextLoading() {
    const { loading } = modules.useIntegrationsContext();
    useEffect(() => void contextLoading.push(loading), [loading]);
    return null;
  }

  it('reads the integrations once for a protected page: the closed dialog asks for nothing', async () => {
    await standin.clearRequests();
    render(
      <modules.AuthProvider>
        <modules.AppConfigProvider appIdentifier={modules.settings.APP_IDENTIFIER}>
          <modules.IntegrationsProvider>
            <modules.ProtectedWithAuthFlow appName="Veltrano">
              <p>the protected page</p>
            </modules.ProtectedWithAuthFlow>
          </modules.IntegrationsProvider>
        </modules.AppConfigProvider>
      </modules.AuthProvider>,
    );
    await screen.findByText('the protected page');
    await waitFor(async () => expect(await standin.requests('/rest/v1/integration_shares')).not.toEqual([]));
    // Time for a second read to arrive, had one been sent.
    await new Promise((r) => setTimeout(r, 300));
    expect(await standin.requests('/rest/v1/integrations')).toHaveLength(1);
    expect(await standin.requests('/rest/v1/integration_shares')).toHaveLength(1);
  });

  it('shows the spinner cover for the first read only; a save refreshes without remounting the page', async () => {
    const user = userEvent.setup();
    const covers: boolean[] = [];
    const observer = new MutationObserver(() =>
      covers.push(screen.queryAllByRole('status', { name: 'Loading' }).length > 0),
    );
    observer.observe(document.body, { childList: true, subtree: true });
    render(
      <modules.AuthProvider>
        <modules.AppConfigProvider appIdentifier={modules.settings.APP_IDENTIFIER}>
          <modules.IntegrationsProvider>
            <ContextLoading />
            <modules.ProtectedWithAuthFlow appName="Veltrano">
              <modules.IntegrationsPage appName="Veltrano" />
            </modules.ProtectedWithAuthFlow>
          </modules.IntegrationsProvider>
        </modules.AppConfigProvider>
      </modules.AuthProvider>,
    );
    await screen.findByText('Manage my own API Key');
    expect(covers).toContain(true);

    await user.click(screen.getByRole('button', { name: 'Share Access' }));
    const shareField = screen.getByPlaceholderText('colleague@example.com');
    await user.type(shareField, 'half-typed@');
    covers.length = 0;

    await user.click(screen.getByRole('button', { name: 'Edit' }));
    await user.type(screen.getByPlaceholderText('Enter new API key'), 'hubspot-key-second');
    const mark = contextLoading.length;
    await user.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(contextLoading.slice(mark)).toEqual([true, false]));
    observer.disconnect();

    expect(covers).not.toContain(true);
    expect(shareField.isConnected).toBe(true);
    expect(shareField).toHaveValue('half-typed@');
    expect(screen.getByRole('button', { name: 'Share Access' })).toHaveAttribute('aria-expanded', 'true');
  });
});
