// The agency transport and data service against the account-service stand-in,
// through the application's own client library.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppError } from '@/lib/errors/AppError';
import { connectToStandin, demoDataset, kevraCalls } from './standinSession';

let env: Awaited<ReturnType<typeof connectToStandin>>;
let ownerId: string;
let otherId: string;

const busyMonth = {
  start: { field: 'start', operator: 'gte', value: '2024-03-01T00:00:00' },
  end: { field: 'start', operator: 'lte', value: '2024-03-31T23:59:59' },
};

describe('agency data service against the stand-in', () => {
  beforeAll(async () => {
    env = await connectToStandin();
    ({ ownerId, otherId } = env);
  });
  afterAll(() => env?.standin.stop());
  beforeEach(async () => {
    await env.standin.clearSwitches();
    await env.standin.clearRequests();
    env.service.clearCache();
    env.service.setAuthContext(ownerId, env.appId, ownerId);
    vi.restoreAllMocks();
  });

  it('reads a month of three pages whole and in order: the first page, then the two others side by side', async () => {
    const expected = demoDataset()
      .events.filter((e) => e.start.startsWith('2024-03'))
      .map((e) => e.id);
    const events = await env.service.getEvents({ ...busyMonth, limit: 10 });
    expect(events.map((e) => e.id)).toEqual(expected);
    expect(expected).toHaveLength(452);

    const calls = await kevraCalls(env.standin);
    const month = { 'start[gte]': '2024-03-01T00:00:00', 'start[lte]': '2024-03-31T23:59:59', limit: '200' };
    expect(calls[0].body).toEqual({ userId: ownerId, appId: env.appId, resource: 'events', query: month });
    // The two later pages went out together: the stand-in may log them in either order.
    expect(
      calls
        .slice(1)
        .map((c) => c.body.query.offset)
        .sort(),
    ).toEqual(['200', '400']);
    expect(calls.slice(1).every((c) => c.body.query['start[gte]'] === month['start[gte]'])).toBe(true);
    const { data } = await env.client.auth.getSession();
    expect(calls.every((c) => c.headers.authorization === `Bearer ${data.session!.access_token}`)).toBe(true);
  });

  it.each([
    ['nobody bound yet', () => env.service.clearCache(), () => ''],
    ['the own integration', () => env.service.setAuthContext(ownerId, env.appId, null), () => ownerId],
    ['a foreign owner', () => env.service.setAuthContext(ownerId, '', otherId), () => otherId],
  ])('sends the effective user id: %s', async (_name, bind, expectedUserId) => {
    bind();
    await env.service.getEvents({ customFilters: { limit: '1' } }).catch(() => undefined);
    const [call] = await kevraCalls(env.standin);
    expect(call.body.userId).toBe(expectedUserId());
    expect(call.body.appId).toBe(env.appId);
  });

  it('surfaces a refusal as its status text: a foreign owner gets 403, a missing record 404', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    env.service.setAuthContext(ownerId, env.appId, otherId);
    await expect(env.service.getEvents(busyMonth)).rejects.toThrow('Failed to fetch events: Forbidden (403)');

    env.service.setAuthContext(ownerId, env.appId, ownerId);
    expect(await env.service.getProjectById(424242)).toBeNull();
    expect(console.error).toHaveBeenCalledWith(
      'Failed to fetch project 424242:',
      expect.objectContaining({ message: 'Failed to fetch projects (ID: 424242): Not Found (404)' }),
    );
  });

  it.each([
    [404, 'Failed to fetch events: Not Found (404)'],
    [502, 'Failed to fetch events: Edge Function returned a non-2xx status code'],
  ])('a list read refused with status %i fails with that status and its text', async (status, message) => {
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', status, times: 1 }]);
    const failure = await env.service.getEvents(busyMonth).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppError);
    expect(failure).toMatchObject({ kind: 'service', status, message });
  });

  it('answers deals by ids in input order, in EUR, with one rate request for their currencies', async () => {
    const dataset = demoDataset();
    const usd = dataset.deals.find((d) => d.currency?.toUpperCase() === 'USD')!;
    const kes = dataset.deals.find((d) => d.currency === 'KES')!;
    const [first, missing, again, unknownCurrency] = await env.service.getDealsByIds([usd.id, 424242, usd.id, kes.id]);

    expect(missing).toBeNull();
    expect(again).toBe(first);
    const raw = usd as unknown as Record<string, number>;
    expect(first).toMatchObject({
      id: usd.id,
      currency: 'EUR',
      due_to_artist: expect.closeTo(raw.due_to_artist / 1.08, 9),
    });
    expect(first!.ticket_price_gross).toEqual(expect.any(String));
    expect(Number(first!.ticket_price_gross)).toBeCloseTo(raw.ticket_price_gross / 1.08, 9);
    expect(unknownCurrency).toEqual(dataset.deals.find((d) => d.id === kes.id));

    const kevra = await kevraCalls(env.standin);
    expect(kevra.map((c) => c.body.query)).toEqual([
      { 'id[]': [String(usd.id), '424242', String(kes.id)], limit: '200' },
    ]);
    const rates = await env.standin.requests('/functions/v1/convert-currencies');
    expect(rates.map((c) => c.body)).toEqual([{ base: 'EUR', currencies: ['KES', 'USD'] }]);
  });

  it('falls back to a few reads by id when a batch fails; contacts and invoices do not', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', status: 500, times: 1 }]);
    const projects = await env.service.getProjectsByIds([1, 2, 1]);
    expect(projects.map((p) => p?.id)).toEqual([1, 2, 1]);
    expect(console.warn).toHaveBeenCalledWith(
      'Batched projects fetch failed, falling back to per-id:',
      expect.anything(),
    );
    // The reads by id go out side by side: the stand-in may log them in either order.
    const [first, ...byId] = (await kevraCalls(env.standin)).map((c) => c.body.id ?? 'batch');
    expect([first, ...byId.sort()]).toEqual(['batch', '1', '2']);

    await env.standin.clearRequests();
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', status: 500, times: 1 }]);
    await expect(env.service.getContactsByIds([1, 2])).rejects.toThrow(
      'Failed to fetch contacts: Internal Server Error (500)',
    );
    expect(await kevraCalls(env.standin)).toHaveLength(1);
  });

  it('fails a read by ids when the reads by id fail too, after a bounded number of them', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', status: 500 }]);
    const ids = Array.from({ length: 40 }, (_, i) => i + 1);
    await expect(env.service.getEventsByIds(ids)).rejects.toThrow(
      'Failed to fetch events: Internal Server Error (500)',
    );
    expect((await kevraCalls(env.standin)).length).toBeLessThanOrEqual(1 + 4);
  });

  it('reads nothing without a session', async () => {
    const { data } = await env.client.auth.getSession();
    await env.client.auth.signOut({ scope: 'local' });
    try {
      await expect(env.service.getEvents(busyMonth)).rejects.toThrow('No active session');
      await expect(env.service.getEvents(busyMonth)).rejects.toMatchObject({ kind: 'no-session' });
      expect(await kevraCalls(env.standin)).toEqual([]);
    } finally {
      await env.client.auth.setSession({
        access_token: data.session!.access_token,
        refresh_token: data.session!.refresh_token,
      });
    }
  });
});
