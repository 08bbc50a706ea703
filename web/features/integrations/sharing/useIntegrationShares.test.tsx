import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { addIntegration, signInWithCode, uniqueEmail } from '../../../test/accountSession';
import { startStandin, type RunningStandin } from '../../../test/standin';

// Sharing against the stand-in with the real client. Settings are read when
// the modules load, so they are imported only once the stand-in runs.
describe('sharing an integration against the stand-in', () => {
  let standin: RunningStandin;
  let modules: Awaited<ReturnType<typeof load>>;
  let ownerEmail: string;
  let integrationId: string;

  async function load() {
    const [client, auth, hook, panel, settings] = await Promise.all([
      import('../../../lib/auth/client'),
      import('../../../lib/auth/AuthProvider'),
      import('./useIntegrationShares'),
      import('./ShareAccessPanel'),
      import('../../../lib/settings'),
    ]);
    return { ...client, ...auth, ...hook, ...panel, appId: settings.APP_UUID };
  }

  const wrapper = ({ children }: { children: ReactNode }) => <modules.AuthProvider>{children}</modules.AuthProvider>;

  async function registeredUser(tag: string) {
    const email = uniqueEmail(tag);
    await standin.control('POST', 'seed', { users: [{ email }] });
    return email;
  }

  async function mailTo(email: string) {
    return (await standin.control('GET', `mail?to=${encodeURIComponent(email)}`)) as Array<Record<string, unknown>>;
  }

  async function sharesHook() {
    const view = renderHook(() => modules.useIntegrationShares(integrationId, modules.appId), { wrapper });
    // The provider reads the session first; the hook acts once it has a user.
    await waitFor(() => expect(view.result.current.loading).toBe(false));
    await act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    return view.result;
  }

  async function shareWith(
    result: { current: ReturnType<typeof modules.useIntegrationShares> },
    email: string,
    scopes: string[],
  ) {
    // createShare needs the provider's user, which arrives after the session read.
    await waitFor(async () => {
      await act(() => result.current.createShare({ userEmail: email, appId: modules.appId, scopes }));
    });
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
    ownerEmail = uniqueEmail('owner');
    const owner = await signInWithCode(modules.centralAuthClient, standin, ownerEmail);
    integrationId = (await addIntegration(modules.centralAuthClient, owner.id, 'kevra', 'x')).id;
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    await standin.clearSwitches();
  });

  it('shares with a registered user and invites an unknown address, newest first, one notification each', async () => {
    const colleague = await registeredUser('colleague');
    const stranger = uniqueEmail('Stranger');
    const result = await sharesHook();

    await shareWith(result, colleague, ['events', 'deals']);
    await act(() => result.current.createShare({ userEmail: stranger, appId: modules.appId, scopes: ['projects'] }));

    expect(result.current.error).toBeNull();
    expect(result.current.sharesAndInvitations).toMatchObject([
      { shared_with_email: stranger, status: 'pending', type: 'invitation', scopes: ['projects'], is_active: true },
      { shared_with_email: colleague, status: 'active', type: 'share', scopes: ['events', 'deals'], expires_at: null },
    ]);
    const [invitation, share] = result.current.sharesAndInvitations;
    await expect.poll(() => mailTo(colleague)).toEqual([expect.objectContaining({ kind: 'share', shareId: share.id })]);
    // The address is kept as typed; the mail goes to it.
    await expect
      .poll(() => mailTo(stranger))
      .toEqual([expect.objectContaining({ kind: 'share', invitationId: invitation.id, owner: ownerEmail })]);
  });

  it('sharing again after a revocation reactivates the same row with the new scopes', async () => {
    const colleague = await registeredUser('again');
    const result = await sharesHook();
    await shareWith(result, colleague, ['events']);
    const first = result.current.sharesAndInvitations[0];

    await act(() => result.current.revokeShare(first.id, 'share'));
    expect(result.current.sharesAndInvitations).toEqual([]);

    await act(() =>
      result.current.createShare({ userEmail: colleague, appId: modules.appId, scopes: ['projects', 'deals'] }),
    );
    expect(result.current.sharesAndInvitations).toMatchObject([
      { id: first.id, scopes: ['projects', 'deals'], status: 'active' },
    ]);
    const { data } = await modules.centralAuthClient
      .from('integration_shares')
      .select('id')
      .eq('integration_id', integrationId);
    expect(data).toEqual([{ id: first.id }]);
  });

  it('a revoked invitation is reused too', async () => {
    const stranger = uniqueEmail('invitee');
    const result = await sharesHook();
    await shareWith(result, stranger, ['events']);
    const first = result.current.sharesAndInvitations[0];
    await act(() => result.current.revokeShare(first.id, 'invitation'));
    await act(() => result.current.createShare({ userEmail: stranger, appId: modules.appId, scopes: ['deals'] }));
    expect(result.current.sharesAndInvitations).toMatchObject([
      { id: first.id, type: 'invitation', scopes: ['deals'] },
    ]);
  });

  it('a failed notification leaves the share standing', async () => {
    const colleague = await registeredUser('unnotified');
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await standin.setSwitches([
      { path: '/functions/v1/send-share-notification', status: 500, body: { error: 'mail down' } },
    ]);
    const result = await sharesHook();
    await shareWith(result, colleague, ['events']);

    expect(result.current.error).toBeNull();
    expect(result.current.sharesAndInvitations).toMatchObject([{ shared_with_email: colleague, status: 'active' }]);
    await waitFor(() =>
      expect(logged).toHaveBeenCalledWith('Failed to send share notification email:', expect.anything()),
    );
    expect(await mailTo(colleague)).toEqual([]);
  });

  it('the panel shares on Enter in the address field and hands the focus to the new line', async () => {
    const invitee = uniqueEmail('keyboard');
    render(
      <modules.AuthProvider>
        <modules.ShareAccessPanel integrationId={integrationId} appName="Veltrano" isExpanded onToggle={() => {}} />
      </modules.AuthProvider>,
    );
    const field = await screen.findByPlaceholderText('colleague@example.com');
    const user = userEvent.setup();
    await user.type(field, invitee);
    // The provider's user arrives after the session read; until then a share is refused.
    await waitFor(async () => {
      field.focus();
      await user.keyboard('{Enter}');
      await screen.findByText('Pending', undefined, { timeout: 500 });
    });
    expect(field).toHaveValue('');
    expect(document.activeElement).toBe(screen.getByText(invitee).closest('li'));
  });

  it('the panel shows the wording of a refused create and keeps the address', async () => {
    const colleague = await registeredUser('twice');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(
      <modules.AuthProvider>
        <modules.ShareAccessPanel integrationId={integrationId} appName="Veltrano" isExpanded onToggle={() => {}} />
      </modules.AuthProvider>,
    );
    const field = await screen.findByPlaceholderText('colleague@example.com');
    const share = () => fireEvent.click(screen.getByRole('button', { name: 'Share access' }));

    fireEvent.change(field, { target: { value: colleague } });
    await waitFor(async () => {
      share();
      await screen.findByText('Active');
    });
    expect(screen.getByText('Shared with (in Veltrano)')).toBeInTheDocument();

    // The look-up of an existing share fails once, so the insert meets the
    // service's unique constraint.
    await standin.setSwitches([{ path: '/rest/v1/integration_shares', method: 'GET', status: 500, times: 1 }]);
    fireEvent.change(field, { target: { value: colleague } });
    share();
    expect(await screen.findByText('Unable to create share. Please refresh and try again')).toBeInTheDocument();
    expect(field).toHaveValue(colleague);
  });
});
