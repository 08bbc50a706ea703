import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { accountClient, type SignedIn, signIn, uniqueEmail } from './helpers/clients';
import { type Standin, startStandin } from './helpers/standin';

const APP = 'b1f3c1de-0000-4000-8000-00000000a11a';
let standin: Standin;
let owner: SignedIn;

beforeAll(async () => {
  standin = await startStandin();
  owner = await signIn(standin, uniqueEmail('owner'));
});
afterAll(() => standin.stop());

async function kevraIntegration(who: SignedIn) {
  const { data } = await who.client
    .from('integrations')
    .insert({ user_id: who.user.id, integration_platform: 'kevra', api_key: 'c', is_active: true })
    .select()
    .single();
  return data!;
}

describe('remote procedures', () => {
  it('looks users up by address and by id', async () => {
    const friendEmail = uniqueEmail('friend');
    const friend = await signIn(standin, friendEmail);

    const byEmail = await owner.client.rpc('check_user_by_email', { p_email: friendEmail });
    expect(byEmail.data).toEqual([{ user_exists: true, user_id: friend.user.id }]);
    const missing = await owner.client.rpc('check_user_by_email', { p_email: 'ghost@example.com' });
    expect(missing.data).toEqual([{ user_exists: false, user_id: null }]);

    expect((await owner.client.rpc('get_user_email', { p_user_id: friend.user.id })).data).toBe(friendEmail);
    expect(
      (await owner.client.rpc('get_user_email', { p_user_id: '00000000-0000-4000-8000-000000000000' })).data,
    ).toBeNull();
  });

  it('answers the existence check before sign-in but not the look-ups', async () => {
    const anon = accountClient(standin);
    expect((await anon.rpc('check_user_exists', { email_input: owner.user.email })).data).toBe(true);
    const refused = await anon.rpc('get_user_email', { p_user_id: owner.user.id });
    expect(refused.error?.code).toBe('42501');
  });

  it('converts the caller’s pending invitations into shares, whatever ids the body names', async () => {
    const inviteeEmail = uniqueEmail('invitee');
    const integration = await kevraIntegration(owner);
    const invite = (email: string, expires: string | null) =>
      owner.client
        .from('integration_invitations')
        .insert({
          integration_id: integration.id,
          owner_user_id: owner.user.id,
          shared_with_email: email,
          app_id: APP,
          scopes: ['events', 'deals'],
          expires_at: expires,
        })
        .select()
        .single();
    const open = await invite(inviteeEmail, null);
    const past = await owner.client
      .from('integration_invitations')
      .insert({
        integration_id: integration.id,
        owner_user_id: owner.user.id,
        shared_with_email: inviteeEmail,
        app_id: 'other-app',
        expires_at: new Date(Date.now() - 1000).toISOString(),
      })
      .select()
      .single();
    const someoneElses = await invite(uniqueEmail('bystander'), null);

    const invitee = await signIn(standin, inviteeEmail);
    const forged = await invitee.client.rpc('convert_invitations_for_user', {
      p_user_id: owner.user.id,
      p_email: inviteeEmail,
    });
    expect(forged.error?.code).toBe('42501');

    const converted = await invitee.client.rpc('convert_invitations_for_user', {
      p_user_id: invitee.user.id,
      p_email: 'bystander@example.com',
    });
    expect(converted.error).toBeNull();
    expect(converted.data).toBe(1);

    const shares = await invitee.client
      .from('integration_shares')
      .select('integration_id, owner_user_id, scopes, app_id, is_active')
      .eq('shared_with_user_id', invitee.user.id);
    expect(shares.data).toEqual([
      {
        integration_id: integration.id,
        owner_user_id: owner.user.id,
        scopes: ['events', 'deals'],
        app_id: APP,
        is_active: true,
      },
    ]);
    const statuses = await owner.client
      .from('integration_invitations')
      .select('id, status')
      .in('id', [open.data.id, past.data.id, someoneElses.data.id]);
    const byId = Object.fromEntries(statuses.data!.map((r) => [r.id, r.status]));
    expect(byId).toEqual({ [open.data.id]: 'accepted', [past.data.id]: 'pending', [someoneElses.data.id]: 'pending' });
    expect(
      (await invitee.client.rpc('convert_invitations_for_user', { p_user_id: invitee.user.id, p_email: inviteeEmail }))
        .data,
    ).toBe(0);
  });

  it('answers an unknown procedure or wrong parameters as PostgREST does', async () => {
    expect((await owner.client.rpc('drop_everything', {})).error?.code).toBe('PGRST202');
    expect((await owner.client.rpc('get_user_email', { user: owner.user.id })).error?.code).toBe('PGRST202');
  });
});

describe('server functions', () => {
  it('gives the application configuration before and after sign-in', async () => {
    const expected = {
      name: 'Veltrano',
      required_integrations: ['kevra'],
      configurable: true,
    };
    for (const client of [accountClient(standin), owner.client]) {
      const { data, error } = await client.functions.invoke('fetch-app-config', {
        body: { appIdentifier: 'ai.tirvo.veltrano' },
      });
      expect(error).toBeNull();
      expect(data).toMatchObject(expected);
      expect(data.description.length).toBeGreaterThan(10);
    }
    const unknown = await owner.client.functions.invoke('fetch-app-config', {
      body: { appIdentifier: 'com.example.other' },
    });
    expect(unknown.error?.context.status).toBe(404);
  });

  it('gives rates per EUR as configured, numbers and texts, leaving out unknown codes', async () => {
    const { data } = await owner.client.functions.invoke('convert-currencies', {
      body: { base: 'EUR', currencies: ['GBP', 'KES', 'USD'] },
      headers: { Authorization: `Bearer ${owner.accessToken}` },
    });
    expect(data.rates).toEqual({ GBP: '0.85', USD: 1.08 });
    expect(data.date).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  it('collapses country spellings and maps them to continents', async () => {
    const countries = [' Germany', 'Deutschland', 'Germany', 'USA', 'United States', 'Atlantis'];
    const collapsed = await owner.client.functions.invoke('collapse-countries', { body: { countries } });
    expect(collapsed.data).toEqual({
      ' Germany': 'Germany',
      Deutschland: 'Germany',
      Germany: 'Germany',
      USA: 'United States',
      'United States': 'United States',
      Atlantis: 'Atlantis',
    });
    const continents = await owner.client.functions.invoke('collapse-continents', {
      body: { countries: ['Germany', 'United States', 'Japan', 'Antarctica', 'Atlantis'] },
    });
    expect(continents.data).toEqual({
      Germany: 'Europe',
      'United States': 'North America',
      Japan: 'Asia',
      Antarctica: 'Antarctica',
    });
    const empty = await owner.client.functions.invoke('collapse-countries', { body: { countries: [] } });
    expect(empty.data).toEqual({});
  });

  it('mails share notifications for the owner only', async () => {
    const friendEmail = uniqueEmail('notified');
    const friend = await signIn(standin, friendEmail);
    const integration = await kevraIntegration(owner);
    const share = await owner.client
      .from('integration_shares')
      .insert({
        integration_id: integration.id,
        owner_user_id: owner.user.id,
        shared_with_user_id: friend.user.id,
        app_id: APP,
        scopes: ['events'],
      })
      .select()
      .single();
    const invitation = await owner.client
      .from('integration_invitations')
      .insert({
        integration_id: integration.id,
        owner_user_id: owner.user.id,
        shared_with_email: 'later@example.com',
        app_id: APP,
      })
      .select()
      .single();

    expect(
      (await owner.client.functions.invoke('send-share-notification', { body: { shareId: share.data.id } })).error,
    ).toBeNull();
    expect(
      (await owner.client.functions.invoke('send-share-notification', { body: { invitationId: invitation.data.id } }))
        .error,
    ).toBeNull();
    const toFriend = (await standin.mail(friendEmail)).filter((m) => m.kind === 'share');
    expect(toFriend).toHaveLength(1);
    expect(toFriend[0]).toMatchObject({ shareId: share.data.id, owner: owner.user.email, platform: 'KEVRA' });
    expect((await standin.mail('later@example.com'))[0]).toMatchObject({ invitationId: invitation.data.id });

    const byFriend = await friend.client.functions.invoke('send-share-notification', {
      body: { shareId: share.data.id },
    });
    expect(byFriend.error?.context.status).toBe(404);
  });

  it('refuses bad calls the way the gateway and functions do', async () => {
    const call = (name: string, init: RequestInit) =>
      fetch(`${standin.accountUrl}/functions/v1/${name}`, {
        ...init,
        headers: { apikey: standin.anonKey, 'Content-Type': 'application/json', ...(init.headers ?? {}) },
      });
    const auth = { Authorization: `Bearer ${owner.accessToken}` };
    const cases = [
      { name: 'kevra-fetch', init: { method: 'POST', body: '{}' }, status: 401 },
      {
        name: 'kevra-fetch',
        init: { method: 'POST', body: '{}', headers: { Authorization: 'Bearer nope' } },
        status: 401,
      },
      { name: 'fetch-app-config', init: { method: 'POST', body: '{"appIdentifier":', headers: auth }, status: 400 },
      { name: 'fetch-app-config', init: { method: 'GET', headers: auth }, status: 405 },
      { name: 'no-such-function', init: { method: 'POST', body: '{}', headers: auth }, status: 404 },
      {
        name: 'collapse-countries',
        init: { method: 'POST', body: '{"countries":"Germany"}', headers: auth },
        status: 400,
      },
    ];
    for (const c of cases) expect((await call(c.name, c.init as RequestInit)).status, c.name).toBe(c.status);
  });
});
