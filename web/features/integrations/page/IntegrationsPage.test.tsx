import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { addIntegration, signInWithCode, uniqueEmail } from '../../../test/accountSession';
import { startStandin, type RunningStandin } from '../../../test/standin';

// Deleting from the page, rendered through the real providers against the
// stand-in.
describe('deleting an own key on the integrations page', () => {
  let standin: RunningStandin;
  let modules: Awaited<ReturnType<typeof load>>;
  let integrationId: string;

  async function load() {
    const [client, auth, appConfig, provider, page, settings] = await Promise.all([
      import('../../../lib/auth/client'),
      import('../../../lib/auth/AuthProvider'),
      import('../../../lib/app-config/AppConfigProvider'),
      import('../../../lib/integrations/IntegrationsProvider'),
      import('./IntegrationsPage'),
      import('../../../lib/settings'),
    ]);
    return { ...client, ...auth, ...appConfig, ...provider, ...page, settings };
  }

  const table = async (name: string) =>
    (
      await modules.centralAuthClient
        .from(name)
        .select('id')
        .eq(name === 'integrations' ? 'id' : 'integration_id', integrationId)
    ).data;

  function renderPage() {
    render(
      <modules.AuthProvider>
        <modules.AppConfigProvider appIdentifier={modules.settings.APP_IDENTIFIER}>
          <modules.IntegrationsProvider>
            <modules.IntegrationsPage appName="Veltrano" />
          </modules.IntegrationsProvider>
        </modules.AppConfigProvider>
      </modules.AuthProvider>,
    );
  }

  beforeAll(async () => {
    standin = await startStandin();
    process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
    process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
    modules = await load();
    await modules.authReady;
  });
  afterAll(async () => {
    await standin?.stop();
  });

  beforeEach(async () => {
    const colleague = uniqueEmail('colleague');
    await standin.control('POST', 'seed', { users: [{ email: colleague }] });
    const owner = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('owner'));
    const client = modules.centralAuthClient;
    integrationId = (await addIntegration(client, owner.id, 'kevra', 'x')).id;
    const { data: found } = await client.rpc('check_user_by_email', { p_email: colleague });
    const common = {
      integration_id: integrationId,
      owner_user_id: owner.id,
      app_id: modules.settings.APP_UUID,
      scopes: ['events'],
    };
    await client.from('integration_shares').insert({ ...common, shared_with_user_id: found[0].user_id });
    await client.from('integration_invitations').insert({ ...common, shared_with_email: uniqueEmail('invitee') });
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    await standin.clearSwitches();
  });

  const deleteButton = () => screen.getByTitle(/^(Delete integration|Click again to confirm)/);

  it('a second click deletes the record with its shares and invitations', async () => {
    renderPage();
    await screen.findByText('Manage my own API Key');
    fireEvent.click(deleteButton());
    expect(deleteButton()).toHaveTextContent('Sure?');
    fireEvent.click(deleteButton());

    const section = await screen.findByRole('button', { name: 'Add API Key' });
    expect(within(section.closest('section')!).getByRole('heading')).toHaveTextContent('KEVRA');
    expect(await table('integrations')).toEqual([]);
    expect(await table('integration_shares')).toEqual([]);
    expect(await table('integration_invitations')).toEqual([]);
  });

  it('a delete the service refuses shows the page error and disarms the button', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await standin.setSwitches([
      {
        path: '/rest/v1/integrations',
        method: 'DELETE',
        status: 500,
        body: { message: 'could not delete', code: 'XX000' },
      },
    ]);
    renderPage();
    await screen.findByText('Manage my own API Key');
    fireEvent.click(deleteButton());
    fireEvent.click(deleteButton());

    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to delete integration');
    await waitFor(() =>
      expect(deleteButton()).toHaveAttribute('title', 'Delete integration (removes all federated shares)'),
    );
    expect(screen.getByText('Manage my own API Key')).toBeInTheDocument();
    expect(await table('integrations')).toEqual([{ id: integrationId }]);
    expect(logged).toHaveBeenCalledWith(
      'Failed to delete integration:',
      expect.objectContaining({ message: 'could not delete' }),
    );
  });
});
