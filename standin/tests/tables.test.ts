// The table calls the application makes, in the shapes @supabase/supabase-js sends them, and
// the row-level rules the account service enforces because the client leaves them to it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { type SignedIn, signIn, uniqueEmail } from './helpers/clients';
import { type Standin, startStandin } from './helpers/standin';

const APP = 'b1f3c1de-0000-4000-8000-00000000a11a';
let standin: Standin;
let owner: SignedIn;
let friend: SignedIn;
let stranger: SignedIn;

beforeAll(async () => {
  standin = await startStandin();
  owner = await signIn(standin, uniqueEmail('owner'));
  friend = await signIn(standin, uniqueEmail('friend'));
  stranger = await signIn(standin, uniqueEmail('stranger'));
});
afterAll(() => standin.stop());

async function createIntegration(who: SignedIn, platform = 'kevra') {
  const { data, error } = await who.client
    .from('integrations')
    .insert({
      user_id: who.user.id,
      integration_type: 'api_key',
      integration_platform: platform,
      api_key: 'ciphertext',
      salt_version: '2',
      is_active: true,
      config: {},
    })
    .select()
    .single();
  expect(error).toBeNull();
  return data!;
}

const sharedQuery = (who: SignedIn) =>
  who.client
    .from('integration_shares')
    .select(
      'id, integration_id, scopes, expires_at, app_id, integrations!inner(id, user_id, integration_type, integration_platform, config, is_active, created_at, updated_at)',
    )
    .eq('shared_with_user_id', who.user.id)
    .eq('app_id', APP)
    .eq('is_active', true)
    .or(`expires_at.is.null,expires_at.gt.${new Date().toISOString()}`);

describe('members and salts', () => {
  it('reads exactly one member row, and only the caller’s own', async () => {
    const mine = await owner.client.from('members').select('*').eq('id', owner.user.id).single();
    expect(mine.error).toBeNull();
    expect(mine.data.id).toBe(owner.user.id);
    expect(Date.parse(mine.data.created_at)).not.toBeNaN();

    const theirs = await owner.client.from('members').select('*').eq('id', friend.user.id).single();
    expect(theirs.data).toBeNull();
    expect(theirs.error).toMatchObject({
      code: 'PGRST116',
      message: 'JSON object requested, multiple (or no) rows returned',
    });
  });

  it('gives the newest salt', async () => {
    const { data, error } = await owner.client
      .from('salt_table')
      .select('salt, salt_version')
      .order('created_at', { ascending: false })
      .limit(1)
      .single();
    expect(error).toBeNull();
    expect(data).toEqual({ salt: 'c9sE2l5RCBfLYBrYXdxNEIdZBW7S9mnIIFdsLT1JEj0=', salt_version: '2' });
  });
});

describe('integrations', () => {
  it('inserts with service defaults, looks up the one active record, updates and deletes it', async () => {
    const created = await createIntegration(owner, 'stripe');
    expect(created.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(created.updated_at).toBe(created.created_at);

    const lookup = await owner.client
      .from('integrations')
      .select('id, is_active')
      .eq('user_id', owner.user.id)
      .eq('integration_platform', 'stripe')
      .eq('is_active', true)
      .single();
    expect(lookup.data).toEqual({ id: created.id, is_active: true });

    const updated = await owner.client
      .from('integrations')
      .update({ api_key: 'new-ciphertext', salt_version: '2' })
      .eq('id', created.id)
      .select()
      .single();
    expect(updated.error).toBeNull();
    expect(updated.data.api_key).toBe('new-ciphertext');
    expect(Date.parse(updated.data.updated_at)).toBeGreaterThanOrEqual(Date.parse(created.updated_at));

    expect((await owner.client.from('integrations').delete().eq('id', created.id)).error).toBeNull();
    const gone = await owner.client.from('integrations').select('id').eq('id', created.id);
    expect(gone.data).toEqual([]);
  });

  it('answers the single-row lookup with an error when there are two active records', async () => {
    await createIntegration(owner, 'slack');
    await createIntegration(owner, 'slack');
    const lookup = await owner.client
      .from('integrations')
      .select('id, is_active')
      .eq('user_id', owner.user.id)
      .eq('integration_platform', 'slack')
      .eq('is_active', true)
      .single();
    expect(lookup.error).toMatchObject({ code: 'PGRST116', details: 'The result contains 2 rows' });
  });

  it('lists the owner’s active records newest first', async () => {
    const a = await createIntegration(owner, 'openai');
    const b = await createIntegration(owner, 'openai');
    const { data } = await owner.client
      .from('integrations')
      .select('*')
      .eq('user_id', owner.user.id)
      .eq('is_active', true)
      .order('created_at', { ascending: false });
    const ids = data!.map((r) => r.id);
    expect(ids.indexOf(b.id)).toBeLessThan(ids.indexOf(a.id));
  });

  it('keeps every user to their own records', async () => {
    const record = await createIntegration(owner, 'openai');
    const seen = await stranger.client.from('integrations').select('*').eq('id', record.id);
    expect(seen.data).toEqual([]);

    const update = await stranger.client
      .from('integrations')
      .update({ is_active: false })
      .eq('id', record.id)
      .select()
      .single();
    expect(update.error?.code).toBe('PGRST116');
    expect((await stranger.client.from('integrations').delete().eq('id', record.id)).error).toBeNull();
    const still = await owner.client.from('integrations').select('id').eq('id', record.id).single();
    expect(still.data).toEqual({ id: record.id });

    const forged = await stranger.client
      .from('integrations')
      .insert({ user_id: owner.user.id, integration_platform: 'kevra', api_key: 'x' })
      .select()
      .single();
    expect(forged.error).toMatchObject({
      code: '42501',
      message: 'new row violates row-level security policy for table "integrations"',
    });
  });

  it('rolls back a single-row update that would touch several rows', async () => {
    const a = await createIntegration(owner, 'rollback');
    const b = await createIntegration(owner, 'rollback');
    const res = await owner.client
      .from('integrations')
      .update({ is_active: false })
      .eq('integration_platform', 'rollback')
      .select()
      .single();
    expect(res.error?.code).toBe('PGRST116');
    const { data } = await owner.client.from('integrations').select('id, is_active').in('id', [a.id, b.id]);
    expect(data!.every((r) => r.is_active)).toBe(true);
  });
});

describe('shares and invitations', () => {
  it('lists a share with its integration embedded, hiding expired, revoked and foreign ones', async () => {
    const integration = await createIntegration(owner);
    const base = { integration_id: integration.id, owner_user_id: owner.user.id, app_id: APP };
    const share = await owner.client
      .from('integration_shares')
      .insert({
        ...base,
        shared_with_user_id: friend.user.id,
        scopes: ['events', 'deals'],
        expires_at: null,
        is_active: true,
      })
      .select()
      .single();
    expect(share.error).toBeNull();

    const listed = await sharedQuery(friend);
    expect(listed.error).toBeNull();
    const row = listed.data!.find((r) => r.id === share.data.id)!;
    expect(row.scopes).toEqual(['events', 'deals']);
    expect(row.integrations).toMatchObject({
      id: integration.id,
      user_id: owner.user.id,
      integration_platform: 'kevra',
    });

    await owner.client
      .from('integration_shares')
      .update({ expires_at: new Date(Date.now() - 60_000).toISOString() })
      .eq('id', share.data.id)
      .eq('app_id', APP);
    expect((await sharedQuery(friend)).data!.map((r) => r.id)).not.toContain(share.data.id);

    await owner.client
      .from('integration_shares')
      .update({ expires_at: new Date(Date.now() + 3_600_000).toISOString(), is_active: false })
      .eq('id', share.data.id);
    expect((await sharedQuery(friend)).data!.map((r) => r.id)).not.toContain(share.data.id);
    expect((await sharedQuery(stranger)).data).toEqual([]);
  });

  it('drops a share whose integration the caller cannot see from the inner embedding', async () => {
    const integration = await createIntegration(owner);
    await owner.client.from('integration_shares').insert({
      integration_id: integration.id,
      owner_user_id: owner.user.id,
      shared_with_user_id: friend.user.id,
      app_id: APP,
      scopes: ['events'],
      is_active: true,
    });
    await owner.client.from('integration_shares').update({ is_active: false }).eq('integration_id', integration.id);
    const { data } = await friend.client
      .from('integration_shares')
      .select('id, integrations!inner(id)')
      .eq('integration_id', integration.id);
    expect(data).toEqual([]);
  });

  it('grants nothing through a share that has expired', async () => {
    const integration = await createIntegration(owner);
    const share = await owner.client
      .from('integration_shares')
      .insert({
        integration_id: integration.id,
        owner_user_id: owner.user.id,
        shared_with_user_id: friend.user.id,
        app_id: APP,
        scopes: ['events'],
        is_active: true,
      })
      .select()
      .single();
    const read = () => friend.client.from('integrations').select('id, integration_platform').eq('id', integration.id);
    const embedded = () =>
      friend.client.from('integration_shares').select('id, integrations!inner(id)').eq('id', share.data.id);
    expect((await read()).data).toEqual([{ id: integration.id, integration_platform: 'kevra' }]);

    await owner.client
      .from('integration_shares')
      .update({ expires_at: new Date(Date.now() - 1_000).toISOString() })
      .eq('id', share.data.id);
    expect(await read()).toMatchObject({ data: [], error: null });
    expect(await embedded()).toMatchObject({ data: [], error: null });
  });

  it('never lets a sharee read the owner’s key or salt version, nor probe them with a filter', async () => {
    const integration = await createIntegration(owner);
    await owner.client.from('integration_shares').insert({
      integration_id: integration.id,
      owner_user_id: owner.user.id,
      shared_with_user_id: friend.user.id,
      app_id: APP,
      scopes: ['events'],
      is_active: true,
    });
    const byId = (who: SignedIn, columns: string) =>
      who.client.from('integrations').select(columns).eq('id', integration.id);

    expect((await byId(owner, 'api_key, salt_version')).data).toEqual([{ api_key: 'ciphertext', salt_version: '2' }]);
    expect((await byId(friend, 'api_key, salt_version')).data).toEqual([{ api_key: null, salt_version: null }]);
    expect((await byId(friend, '*')).data).toEqual([
      expect.objectContaining({ id: integration.id, user_id: owner.user.id, api_key: null, salt_version: null }),
    ]);
    const embedded = await friend.client
      .from('integration_shares')
      .select('id, integrations!inner(id, api_key, salt_version)')
      .eq('integration_id', integration.id);
    expect(embedded.data).toEqual([
      expect.objectContaining({ integrations: { id: integration.id, api_key: null, salt_version: null } }),
    ]);
    for (const probe of [
      byId(friend, 'id').eq('api_key', 'ciphertext'),
      byId(friend, 'id').like('api_key', 'c%'),
      byId(friend, 'id').eq('salt_version', '2'),
      byId(friend, 'id').not('api_key', 'is', null),
    ]) {
      expect(await probe).toMatchObject({ data: [], error: null });
    }
  });

  it('refuses a second share for the same integration, user and application by name', async () => {
    const integration = await createIntegration(owner);
    const share = {
      integration_id: integration.id,
      owner_user_id: owner.user.id,
      shared_with_user_id: friend.user.id,
      app_id: APP,
      scopes: ['events'],
      is_active: true,
    };
    expect((await owner.client.from('integration_shares').insert(share).select().single()).error).toBeNull();
    const dup = await owner.client.from('integration_shares').insert(share).select().single();
    expect(dup.error).toMatchObject({
      code: '23505',
      message: 'duplicate key value violates unique constraint "integration_shares_unique_share"',
    });
  });

  it('reactivates a revoked share in place when the owner looks it up by its three keys', async () => {
    const integration = await createIntegration(owner);
    const created = await owner.client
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
    await owner.client
      .from('integration_shares')
      .update({ is_active: false })
      .eq('id', created.data.id)
      .eq('app_id', APP);

    const found = await owner.client
      .from('integration_shares')
      .select('id, is_active')
      .eq('integration_id', integration.id)
      .eq('shared_with_user_id', friend.user.id)
      .eq('app_id', APP)
      .maybeSingle();
    expect(found.data).toEqual({ id: created.data.id, is_active: false });
    const again = await owner.client
      .from('integration_shares')
      .update({ owner_user_id: owner.user.id, scopes: ['projects'], expires_at: null, is_active: true })
      .eq('id', found.data!.id)
      .select()
      .single();
    expect(again.data).toMatchObject({ id: created.data.id, scopes: ['projects'], is_active: true });
  });

  it('lets only the owner share or invite for an integration', async () => {
    const integration = await createIntegration(owner);
    const share = await stranger.client
      .from('integration_shares')
      .insert({
        integration_id: integration.id,
        owner_user_id: stranger.user.id,
        shared_with_user_id: stranger.user.id,
        app_id: APP,
        scopes: ['events'],
      })
      .select()
      .single();
    expect(share.error?.code).toBe('42501');
    const invite = await stranger.client
      .from('integration_invitations')
      .insert({
        integration_id: integration.id,
        owner_user_id: stranger.user.id,
        shared_with_email: 'x@example.com',
        app_id: APP,
      })
      .select()
      .single();
    expect(invite.error?.code).toBe('42501');
  });

  it('creates invitations as pending, lists them newest first and expires them on revoke', async () => {
    const integration = await createIntegration(owner);
    const make = (email: string) =>
      owner.client
        .from('integration_invitations')
        .insert({
          integration_id: integration.id,
          owner_user_id: owner.user.id,
          shared_with_email: email,
          app_id: APP,
          scopes: ['events'],
          expires_at: null,
        })
        .select()
        .single();
    const first = await make('first@example.com');
    const second = await make('second@example.com');
    expect(first.data.status).toBe('pending');

    const listed = await owner.client
      .from('integration_invitations')
      .select('*')
      .eq('integration_id', integration.id)
      .eq('app_id', APP)
      .eq('status', 'pending')
      .order('created_at', { ascending: false });
    expect(listed.data!.map((r) => r.id)).toEqual([second.data.id, first.data.id]);

    await owner.client
      .from('integration_invitations')
      .update({ status: 'expired' })
      .eq('id', first.data.id)
      .eq('app_id', APP);
    const bad = await owner.client.from('integration_invitations').update({ status: 'bogus' }).eq('id', first.data.id);
    expect(bad.error?.code).toBe('23514');
  });

  it('deletes shares, invitations and the integration in the order the application does', async () => {
    const integration = await createIntegration(owner);
    await owner.client.from('integration_shares').insert({
      integration_id: integration.id,
      owner_user_id: owner.user.id,
      shared_with_user_id: friend.user.id,
      app_id: APP,
    });
    await owner.client.from('integration_invitations').insert({
      integration_id: integration.id,
      owner_user_id: owner.user.id,
      shared_with_email: 'y@example.com',
      app_id: APP,
    });
    for (const table of ['integration_shares', 'integration_invitations', 'integrations']) {
      const column = table === 'integrations' ? 'id' : 'integration_id';
      expect((await owner.client.from(table).delete().eq(column, integration.id)).error).toBeNull();
    }
    const left = await owner.client.from('integration_shares').select('id').eq('integration_id', integration.id);
    expect(left.data).toEqual([]);
  });
});

describe('bad input', () => {
  const rest = (path: string, init: RequestInit = {}) =>
    fetch(`${standin.accountUrl}/rest/v1/${path}`, {
      ...init,
      headers: {
        apikey: standin.anonKey,
        Authorization: `Bearer ${owner.accessToken}`,
        'Content-Type': 'application/json',
        ...(init.headers ?? {}),
      },
    });

  const cases: Array<{ name: string; path: string; init?: RequestInit; status: number; code: string }> = [
    {
      name: 'malformed JSON',
      path: 'integrations',
      init: { method: 'POST', body: '{"user_id":' },
      status: 400,
      code: 'PGRST102',
    },
    { name: 'an unknown table', path: 'nothing_here?select=*', status: 404, code: 'PGRST205' },
    { name: 'an unknown column in select', path: 'integrations?select=id,secret', status: 400, code: '42703' },
    { name: 'an unknown column in a filter', path: 'integrations?secret=eq.1', status: 400, code: '42703' },
    {
      name: 'an unknown column in a body',
      path: 'integrations',
      init: { method: 'POST', body: '{"secret":1}' },
      status: 400,
      code: 'PGRST204',
    },
    { name: 'a malformed filter', path: 'integrations?is_active=equals.true', status: 400, code: 'PGRST100' },
    { name: 'a value of the wrong type', path: 'integrations?id=eq.not-a-uuid', status: 400, code: '22P02' },
    { name: 'an unknown embedding', path: 'integrations?select=id,planets(*)', status: 400, code: 'PGRST200' },
    {
      name: 'a wrong method',
      path: 'integrations',
      init: { method: 'PUT', body: '{}' },
      status: 405,
      code: 'PGRST117',
    },
    {
      name: 'an update without filter',
      path: 'integrations',
      init: { method: 'PATCH', body: '{"is_active":false}' },
      status: 400,
      code: '21000',
    },
    { name: 'a delete without filter', path: 'integrations', init: { method: 'DELETE' }, status: 400, code: '21000' },
  ];
  for (const c of cases) {
    it(`answers ${c.name} with ${c.code}`, async () => {
      const res = await rest(c.path, c.init);
      expect(res.status).toBe(c.status);
      const body = await res.json();
      expect(body.code).toBe(c.code);
      expect(typeof body.message).toBe('string');
    });
  }

  it('keeps serving after all of that', async () => {
    expect((await owner.client.from('members').select('id').eq('id', owner.user.id).single()).error).toBeNull();
  });
});
