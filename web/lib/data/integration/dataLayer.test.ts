// The data layer over the real data service, client library and stand-in.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { invokeWithTimeLimit } from '@/lib/kevra/timedInvoke';
import { connectToStandin, kevraCalls } from './standinSession';

let env: Awaited<ReturnType<typeof connectToStandin>>;
let ownerId: string;
let otherId: string;
const busyMonth = { startDate: '2024-03-01', endDate: '2024-03-31' };

describe('data layer against the stand-in', () => {
  beforeAll(async () => {
    env = await connectToStandin();
    ({ ownerId, otherId } = env);
  });
  afterAll(() => env?.standin.stop());
  beforeEach(async () => {
    await env.standin.clearSwitches();
    await env.standin.clearRequests();
    env.service.setAuthContext(ownerId, env.appId, ownerId);
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('sends no request twice when two callers ask for the same month at once, and none within five minutes', async () => {
    const layer = new env.DataLayer(env.service);
    const [first, second] = await Promise.all([layer.getEventsByRange(busyMonth), layer.getEventsByRange(busyMonth)]);
    expect(second).toEqual(first);
    expect(first.length).toBeGreaterThan(0);

    const bodies = (await kevraCalls(env.standin)).map((c) => JSON.stringify(c.body));
    expect(new Set(bodies).size).toBe(bodies.length);
    expect(bodies.filter((b) => b.includes('"events"'))).toHaveLength(3);

    await env.standin.clearRequests();
    expect(await layer.getEventsByRange(busyMonth)).toEqual(first);
    expect(await kevraCalls(env.standin)).toEqual([]);
  });

  it('surfaces a 403 for a foreign owner as its error text, then throttles the month without asking', async () => {
    env.service.setAuthContext(ownerId, env.appId, otherId);
    const layer = new env.DataLayer(env.service);
    await expect(layer.getEventsByRange(busyMonth)).rejects.toThrow('Failed to fetch events: Forbidden (403)');
    await expect(layer.getEventsByRange(busyMonth)).rejects.toThrow('Temporarily throttled after failure');
    expect(await kevraCalls(env.standin)).toHaveLength(1);
  });

  it('fails a range whose projects cannot be read instead of answering no events', async () => {
    const layer = new env.DataLayer(env.service);
    await layer.preloadMonths(['2024-03']);
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', status: 500 }]);
    await expect(layer.getEventsByRange(busyMonth)).rejects.toThrow(
      'Failed to fetch projects: Internal Server Error (500)',
    );
    await expect(layer.getEventsByRange(busyMonth)).rejects.toThrow('Temporarily throttled after failure');
  });

  it('ends a call that hangs with "Request timeout" after the time limit', async () => {
    await env.standin.setSwitches([{ path: '/functions/v1/kevra-fetch', hang: true, times: 1 }]);
    const { data } = await env.client.auth.getSession();
    const outcome = await invokeWithTimeLimit(
      env.client,
      'kevra-fetch',
      { userId: ownerId, appId: env.appId, resource: 'events' },
      { Authorization: `Bearer ${data.session!.access_token}` },
      300,
    );
    expect(outcome).toEqual({
      data: null,
      error: expect.objectContaining({ name: 'AppError', kind: 'timeout', message: 'Request timeout' }),
    });
    expect(outcome.error!.status).toBeUndefined();
    await env.standin.clearSwitches();
  });
});
