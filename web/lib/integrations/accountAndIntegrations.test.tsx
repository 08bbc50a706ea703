import { renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decryptStoredKey } from '../../test/encrypt-command';
import type { FakeShell } from '../../test/fake-shell';
import { addIntegration, signInWithCode, uniqueEmail } from '../../test/accountSession';
import type { RunningStandin } from '../../test/standin';
import { startStandinWithShell } from '../../test/standinWithShell';

// The account layer and the integration records against the stand-in with
// the real client library. Settings are read when the modules load, so they
// are imported only once the stand-in runs.
describe('account and integrations against the stand-in', () => {
  let standin: RunningStandin;
  let shell: FakeShell;
  let modules: Awaited<ReturnType<typeof load>>;

  async function load() {
    const [client, operations, appConfig, records, authProvider, useIntegrationsModule, settings] = await Promise.all([
      import('../auth/client'),
      import('../auth/operations'),
      import('../app-config/app-config'),
      import('./records'),
      import('../auth/AuthProvider'),
      import('./useIntegrations'),
      import('../settings'),
    ]);
    return { ...client, ...operations, ...appConfig, ...records, ...authProvider, ...useIntegrationsModule, settings };
  }

  beforeAll(async () => {
    ({ standin, shell } = await startStandinWithShell());
    modules = await load();
    await modules.authReady;
  });
  afterAll(async () => {
    shell?.uninstall();
    await standin?.stop();
  });

  async function storedRow(id: string) {
    const { data } = await modules.centralAuthClient.from('integrations').select('*').eq('id', id).single();
    return data as { api_key: string; salt_version: string };
  }

  async function newestSalt() {
    const { data } = await modules.centralAuthClient.from('salt_table').select('salt, salt_version, created_at');
    return (data as { salt: string; salt_version: string; created_at: string }[]).sort((a, b) =>
      b.created_at.localeCompare(a.created_at),
    )[0];
  }

  it('signs a new user in with the mailed code and reads configuration and member record', async () => {
    const email = uniqueEmail('sign-in');
    expect(await modules.checkUserExists(email)).toEqual({ exists: false, error: null });
    expect((await modules.signInWithOtp(email)).error).toBeNull();
    const wrong = await modules.verifyOtp(email, '000000');
    expect(wrong.user).toBeNull();
    expect(wrong.error?.message).toBeTruthy();

    const { user, error } = await modules.verifyOtp(email, await standin.latestCode(email));
    expect(error).toBeNull();
    expect(user).toMatchObject({ email });
    expect(await modules.getSession()).toMatchObject({ id: user!.id, email });
    expect(JSON.parse(localStorage.getItem('central_auth_session')!)).toMatchObject({ user: { id: user!.id } });
    expect(await modules.checkUserExists(email)).toEqual({ exists: true, error: null });

    const config = await modules.getBasicAppInfo('ai.tirvo.veltrano');
    expect(config.data).toMatchObject({ name: 'Veltrano', required_integrations: ['kevra'] });
    const member = await modules.getMember(user!.id);
    expect(member.data?.id).toBe(user!.id);
    expect(member.data?.created_at).toBeTruthy();
  });

  it('stores only ciphertext that decrypts with the newest salt, and replaces the one active record', async () => {
    const user = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('keys'));
    const typed = 'kv_live_abcdef0123456789';
    const created = await modules.createIntegration({
      user_id: user.id,
      integration_type: 'api_key',
      integration_platform: 'kevra',
      api_key: typed,
      is_active: true,
    });
    expect(created.error).toBeNull();
    expect(created.data?.api_key).toBe('********');

    const salt = await newestSalt();
    const row = await storedRow(created.data!.id);
    expect(row.api_key).not.toContain(typed);
    expect(row.salt_version).toBe(salt.salt_version);
    expect(decryptStoredKey(row.api_key, salt.salt, salt.salt_version)).toBe(typed);

    const replaced = await modules.createIntegration({
      user_id: user.id,
      integration_type: 'api_key',
      integration_platform: 'kevra',
      api_key: 'kv_live_second_key_000',
      is_active: true,
    });
    expect(replaced.data?.id).toBe(created.data!.id);
    expect(decryptStoredKey((await storedRow(created.data!.id)).api_key, salt.salt, salt.salt_version)).toBe(
      'kv_live_second_key_000',
    );
  });

  it('inserts a new record when the user already has two active ones', async () => {
    const user = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('two-active'));
    for (const key of ['first-key-0001', 'second-key-0002']) {
      await addIntegration(modules.centralAuthClient, user.id, 'openai', key);
    }
    const third = await modules.createIntegration({
      user_id: user.id,
      integration_type: 'api_key',
      integration_platform: 'openai',
      api_key: 'third-key-0003',
      is_active: true,
    });
    const { data } = await modules.centralAuthClient.from('integrations').select('id').eq('user_id', user.id);
    expect(third.error).toBeNull();
    expect(data).toHaveLength(3);
  });

  it('an update without a key reads no salt; a failed salt read writes nothing', async () => {
    const user = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('updates'));
    const created = await modules.createIntegration({
      user_id: user.id,
      integration_type: 'api_key',
      integration_platform: 'slack',
      api_key: 'xoxb-12345678',
      is_active: true,
    });
    await standin.clearRequests();
    const updated = await modules.updateIntegration(created.data!.id, { api_key: '', is_active: false });
    expect(updated.data).toMatchObject({ is_active: false, api_key: '********' });
    expect(await standin.requests('/rest/v1/salt_table')).toEqual([]);

    await standin.setSwitches([{ path: '/rest/v1/salt_table', status: 500 }]);
    const refused = await modules.updateIntegration(created.data!.id, { api_key: 'new-key-99999' });
    await standin.clearSwitches();
    expect(refused).toEqual({
      data: null,
      error: expect.objectContaining({ name: 'AppError', kind: 'service', message: 'Failed to encrypt API key' }),
    });
  });

  it('lists an active share made with the user and leaves out an expired one', async () => {
    const owner = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('owner'));
    const ownerEmail = (await modules.getSession())!.email;
    const integration = await addIntegration(modules.centralAuthClient, owner.id, 'kevra', 'x');
    const expiredOne = await addIntegration(modules.centralAuthClient, owner.id, 'openai', 'y');

    const sharee = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('sharee'));
    await signInWithCode(modules.centralAuthClient, standin, ownerEmail);
    const appId = modules.settings.APP_UUID;
    const share = (integrationId: string, expires: string | null) => ({
      integration_id: integrationId,
      owner_user_id: owner.id,
      shared_with_user_id: sharee.id,
      app_id: appId,
      scopes: ['events', 'deals'],
      expires_at: expires,
      is_active: true,
    });
    const inserted = await modules.centralAuthClient
      .from('integration_shares')
      .insert([share(integration.id, null), share(expiredOne.id, '2020-01-01T00:00:00Z')]);
    expect(inserted.error).toBeNull();

    await signInWithCode(modules.centralAuthClient, standin, sharee.email!);
    const wrapper = ({ children }: { children: ReactNode }) => <modules.AuthProvider>{children}</modules.AuthProvider>;
    const { result } = renderHook(() => modules.useIntegrations(appId), { wrapper });
    // The provider reads the session first; the lists follow once it has a user.
    await waitFor(() => expect(result.current.sharedIntegrations.length).toBeGreaterThan(0));
    expect(result.current.error).toBeNull();
    expect(result.current.sharedIntegrations).toHaveLength(1);
    expect(result.current.sharedIntegrations[0]).toMatchObject({
      id: integration.id,
      isOwner: false,
      ownerEmail,
      ownerUserId: owner.id,
      scopes: ['events', 'deals'],
      salt_version: '',
      api_key: '********',
    });
  });

  it('reads the owned and the shared list side by side', async () => {
    const user = await signInWithCode(modules.centralAuthClient, standin, uniqueEmail('side-by-side'));
    await addIntegration(modules.centralAuthClient, user.id, 'kevra', 'x');
    await standin.clearRequests();
    await standin.setSwitches([{ path: '/rest/v1/integrations', method: 'GET', hang: true }]);
    const wrapper = ({ children }: { children: ReactNode }) => <modules.AuthProvider>{children}</modules.AuthProvider>;
    const { result } = renderHook(() => modules.useIntegrations(modules.settings.APP_UUID), { wrapper });
    try {
      // The shared list is asked for while the owned one is still held by the service.
      await waitFor(async () => expect(await standin.requests('/rest/v1/integration_shares')).toHaveLength(1));
      expect(result.current.loading).toBe(true);
    } finally {
      await standin.clearSwitches();
    }
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.ownedIntegrations.map((record) => record.integration_platform)).toEqual(['kevra']);
  });
});
