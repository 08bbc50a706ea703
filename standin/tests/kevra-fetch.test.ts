// "kevra-fetch" driven the way the application's agency transport drives it: pages followed
// through next_url alone, batches of ids, one-record reads, and the access rules.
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
  [owner, friend, stranger] = await Promise.all([
    signIn(standin, uniqueEmail('agency')),
    signIn(standin, uniqueEmail('colleague')),
    signIn(standin, uniqueEmail('outsider')),
  ]);
  const { data: integration } = await owner.client
    .from('integrations')
    .insert({ user_id: owner.user.id, integration_platform: 'kevra', api_key: 'c', is_active: true })
    .select()
    .single();
  await owner.client.from('integration_shares').insert({
    integration_id: integration!.id,
    owner_user_id: owner.user.id,
    shared_with_user_id: friend.user.id,
    app_id: APP,
    scopes: ['events', 'projects'],
    is_active: true,
  });
});
afterAll(() => standin.stop());

type Query = Record<string, string | string[]>;

async function kevra(
  who: SignedIn,
  body: { userId?: string; resource: string; id?: string; query?: Query; appId?: string },
) {
  const { data, error } = await who.client.functions.invoke('kevra-fetch', {
    body: {
      userId: body.userId ?? owner.user.id,
      appId: body.appId ?? APP,
      resource: body.resource,
      id: body.id,
      query: body.query,
    },
    headers: { Authorization: `Bearer ${who.accessToken}` },
  });
  return { data, status: error ? (error as any).context.status : 200 };
}

// The application's paging: the next query is built from next_url alone.
function queryFromNextUrl(url: string): Query {
  const query: Query = {};
  const params = new URLSearchParams(url.split('?')[1] ?? '');
  for (const key of new Set(params.keys())) {
    const all = params.getAll(key);
    query[key] = all.length === 1 ? all[0] : all;
  }
  if (!query.limit) query.limit = '200';
  return query;
}

async function allPages(who: SignedIn, resource: string, first: Query) {
  const pages: any[] = [];
  let query: Query | null = { ...first, limit: '200' };
  while (query) {
    const { data, status } = await kevra(who, { resource, query });
    expect(status).toBe(200);
    pages.push(data);
    const { next, next_url: nextUrl, page } = data.pagination;
    query = next && next > page && nextUrl ? queryFromNextUrl(nextUrl) : null;
  }
  return pages;
}

const monthQuery = (ym: string, lastDay: number) => ({
  'start[gte]': `${ym}-01T00:00:00`,
  'start[lte]': `${ym}-${String(lastDay).padStart(2, '0')}T23:59:59`,
});

describe('lists', () => {
  it('pages through the busy fixed month to the last page, each next_url carrying every filter', async () => {
    const pages = await allPages(owner, 'events', monthQuery('2024-03', 31));
    expect(pages.map((p) => p.data.length)).toEqual([200, 200, 52]);
    expect(pages.map((p) => p.pagination.page)).toEqual([1, 2, 3]);
    expect(pages[2].pagination).toMatchObject({ next: null, next_url: null });
    const next = new URL(pages[0].pagination.next_url);
    expect(next.searchParams.get('start[gte]')).toBe('2024-03-01T00:00:00');
    expect(next.searchParams.get('start[lte]')).toBe('2024-03-31T23:59:59');
    expect(next.searchParams.get('limit')).toBe('200');
    expect(next.searchParams.get('page')).toBe('2');

    const events = pages.flatMap((p) => p.data);
    expect(new Set(events.map((e) => e.id)).size).toBe(452);
    expect(events.every((e) => e.start >= '2024-03-01T00:00:00' && e.start <= '2024-03-31T23:59:59')).toBe(true);
    expect(events.map((e) => e.title)).toEqual(
      expect.arrayContaining(['First minute of the month', 'Last second of the month']),
    );
  });

  it('answers the empty fixed month with one empty, final page', async () => {
    const pages = await allPages(owner, 'events', monthQuery('2024-04', 30));
    expect(pages).toHaveLength(1);
    expect(pages[0]).toEqual({ data: [], pagination: { page: 1, next: null, next_url: null } });
  });

  it('keeps the moving months around today', async () => {
    const now = new Date();
    for (const delta of [-1, 0, 1]) {
      const d = new Date(now.getFullYear(), now.getMonth() + delta, 1);
      const ym = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
      const last = new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate();
      const events = (await allPages(owner, 'events', monthQuery(ym, last))).flatMap((p) => p.data);
      expect(events.length, ym).toBeGreaterThan(5);
    }
  });

  it('restricts by project_id[] and never pages beyond the asked limit', async () => {
    const { data } = await kevra(owner, { resource: 'events', query: { 'project_id[]': ['1', '2'], limit: '30' } });
    expect(data.data).toHaveLength(30);
    expect(data.data.every((e: any) => [1, 2].includes(e.project.id))).toBe(true);
    const next = queryFromNextUrl(data.pagination.next_url);
    expect(next['project_id[]']).toEqual(['1', '2']);
    expect(next.limit).toBe('30');
  });

  it('answers reads sent side by side with the pages it gives one at a time', async () => {
    const reads: Array<{ resource: string; id?: string; query?: Query }> = [
      ...[1, 2, 3].map((page) => ({
        resource: 'events',
        query: { ...monthQuery('2024-03', 31), limit: '200', page: String(page) },
      })),
      { resource: 'events', query: { ...monthQuery('2024-04', 30), limit: '200' } },
      { resource: 'events', query: { 'project_id[]': ['1', '2'], status: 'confirmed', limit: '30' } },
      ...[1, 26, 51].map((from) => ({
        resource: 'deals',
        query: { 'id[]': Array.from({ length: 25 }, (_, i) => String(from + i)) },
      })),
      { resource: 'projects', id: '7' },
    ];
    const oneAtATime: Awaited<ReturnType<typeof kevra>>[] = [];
    for (const read of reads) oneAtATime.push(await kevra(owner, read));
    const sideBySide = await Promise.all([...reads, ...reads, ...reads, ...reads].map((read) => kevra(owner, read)));
    expect(sideBySide).toEqual([...oneAtATime, ...oneAtATime, ...oneAtATime, ...oneAtATime]);
  });

  it('refuses a malformed query', async () => {
    for (const query of [{ limit: 'ten' }, { page: '0' }, { 'start[near]': '2024-01-01' }] as Query[]) {
      expect((await kevra(owner, { resource: 'events', query })).status).toBe(400);
    }
    expect((await kevra(owner, { resource: 'gigs' })).status).toBe(400);
  });
});

describe('records by id', () => {
  it('answers id[] given as a list or as one text, with the records asked for', async () => {
    const asList = await kevra(owner, { resource: 'deals', query: { 'id[]': ['3', '1', '2', '99999'] } });
    expect(asList.data.data.map((d: any) => d.id).sort()).toEqual([1, 2, 3]);
    const asText = await kevra(owner, { resource: 'deals', query: { 'id[]': '7' } });
    expect(asText.data.data.map((d: any) => d.id)).toEqual([7]);
  });

  it('pages a batch of 25 ids with the back end’s own page size', async () => {
    const ids = Array.from({ length: 25 }, (_, i) => String(i + 1));
    const { data } = await kevra(owner, { resource: 'events', query: { 'id[]': ids } });
    expect(data.data).toHaveLength(25);
  });

  it('reads one record, and 404 for an id it does not hold', async () => {
    const one = await kevra(owner, { resource: 'projects', id: '7' });
    expect(one.data).toMatchObject({ id: 7, archived: true });
    expect((await kevra(owner, { resource: 'deals', id: '424242' })).status).toBe(404);
  });
});

describe('who may read', () => {
  const cases: Array<{
    name: string;
    who: () => SignedIn;
    resource: string;
    appId?: string;
    userId?: () => string;
    status: number;
  }> = [
    { name: 'the owner, any resource', who: () => owner, resource: 'contracts', status: 200 },
    { name: 'the owner with an empty user id', who: () => owner, resource: 'events', userId: () => '', status: 200 },
    { name: 'a sharee within the scopes', who: () => friend, resource: 'events', status: 200 },
    { name: 'a sharee outside the scopes', who: () => friend, resource: 'deals', status: 403 },
    {
      name: 'a sharee for another application',
      who: () => friend,
      resource: 'events',
      appId: 'another-app',
      status: 403,
    },
    { name: 'a user without a share', who: () => stranger, resource: 'events', status: 403 },
    {
      name: 'a user reading their own, without a KEVRA integration',
      who: () => stranger,
      resource: 'events',
      userId: () => stranger.user.id,
      status: 404,
    },
  ];
  for (const c of cases) {
    it(`answers ${c.status} for ${c.name}`, async () => {
      const res = await kevra(c.who(), {
        resource: c.resource,
        appId: c.appId,
        userId: c.userId?.(),
        query: { limit: '1' },
      });
      expect(res.status).toBe(c.status);
    });
  }

  it('stops answering a sharee once the share has expired', async () => {
    await owner.client
      .from('integration_shares')
      .update({ expires_at: new Date(Date.now() - 1000).toISOString() })
      .eq('shared_with_user_id', friend.user.id);
    expect((await kevra(friend, { resource: 'events', query: { limit: '1' } })).status).toBe(403);
  });
});
