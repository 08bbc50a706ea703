import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memorySource } from '../test-support/memorySource';
import { DataLayer } from './DataLayer';
import { IdentityFollower } from './IdentityFollower';

type Step = { userId: string | null; loading?: boolean; owner?: string | null };

const input = (step: Step) => ({
  userId: step.userId,
  integrationsLoading: step.loading ?? false,
  ownerUserId: () => step.owner ?? null,
  appId: 'app',
});

// Replays what the callers of the service hook see, in order, and records what
// the follower did to the service and to an attached cache.
function replay(steps: Step[]) {
  const done: string[] = [];
  const follower = new IdentityFollower({
    setAuthContext: (user, app, owner) => done.push(`set ${user} ${app} ${owner}`),
    clearCache: () => done.push('clearCache'),
    clearDataCache: () => done.push('clearDataCache'),
  });
  follower.attach({ clearLocalCaches: () => done.push('caches') });
  for (const step of steps) follower.follow(input(step));
  return done;
}

describe('IdentityFollower', () => {
  it.each([
    ['signed out: nothing', [{ userId: null }], []],
    ['waits for the integrations before binding', [{ userId: 'u1', loading: true }], ['caches']],
    ['own integration', [{ userId: 'u1', owner: 'u1' }], ['caches', 'set u1 app u1']],
    ['no integration selected', [{ userId: 'u1', owner: null }], ['caches', 'set u1 app null']],
    [
      'an owner first selected clears nothing',
      [
        { userId: 'u1', owner: null },
        { userId: 'u1', owner: 'o1' },
      ],
      ['caches', 'set u1 app null', 'set u1 app o1'],
    ],
    [
      'another owner clears the caches and the rates',
      [
        { userId: 'u1', owner: 'u1' },
        { userId: 'u1', owner: 'o2' },
      ],
      ['caches', 'set u1 app u1', 'clearDataCache', 'caches', 'set u1 app o2'],
    ],
    [
      'a reload of the integrations is no change of owner',
      [
        { userId: 'u1', owner: 'o1' },
        { userId: 'u1', loading: true },
        { userId: 'u1', owner: 'o1' },
      ],
      ['caches', 'set u1 app o1', 'set u1 app o1'],
    ],
    [
      'sign-out forgets user, owner and rates and empties the caches',
      [{ userId: 'u1', owner: 'u1' }, { userId: null }],
      ['caches', 'set u1 app u1', 'clearCache', 'caches'],
    ],
    [
      'another user: the owner seen before survives',
      [
        { userId: 'u1', owner: 'o1' },
        { userId: 'u2', loading: true },
        { userId: 'u2', owner: 'o1' },
      ],
      ['caches', 'set u1 app o1', 'clearCache', 'caches', 'set u2 app o1'],
    ],
    [
      'many callers seeing one change act on it once',
      [
        { userId: 'u1', owner: 'o1' },
        { userId: 'u1', owner: 'o1' },
        { userId: 'u1', owner: 'o2' },
        { userId: 'u1', owner: 'o2' },
      ],
      ['caches', 'set u1 app o1', 'set u1 app o1', 'clearDataCache', 'caches', 'set u1 app o2', 'set u1 app o2'],
    ],
  ] as const)('%s', (_name, steps, expected) => {
    expect(replay(steps as unknown as Step[])).toEqual(expected);
  });
});

describe('IdentityFollower with a data layer', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 3, 15, 12, 0, 0));
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ['sign-out', ['u1', 'o1'], [null, null], 1, { clearCache: 1, clearDataCache: 0 }],
    ['a different user', ['u1', 'o1'], ['u2', 'o1'], 1, { clearCache: 1, clearDataCache: 0 }],
    ['a different owner', ['u1', 'o1'], ['u1', 'o2'], 1, { clearCache: 0, clearDataCache: 1 }],
    ['an owner first selected', ['u1', null], ['u1', 'o1'], 0, { clearCache: 0, clearDataCache: 0 }],
    ['nothing new', ['u1', 'o1'], ['u1', 'o1'], 0, { clearCache: 0, clearDataCache: 0 }],
  ] as const)(
    '%s: months loaded again %i time(s)',
    async (_name, [user1, owner1], [user2, owner2], reloads, cleared) => {
      const { source, calls } = memorySource({ events: [] });
      const follower = new IdentityFollower({ ...source, setAuthContext: () => undefined });
      const layer = new DataLayer(source);
      follower.attach(layer);
      follower.follow(input({ userId: user1, owner: owner1 }));
      await layer.preloadMonths(['2025-04']);
      follower.follow(input({ userId: user2, owner: owner2 }));
      await layer.preloadMonths(['2025-04']);
      expect(calls.events).toHaveLength(1 + reloads);
      expect({ clearCache: calls.clearCache, clearDataCache: calls.clearDataCache }).toEqual(cleared);
    },
  );

  it('leaves a detached layer alone', async () => {
    const { source, calls } = memorySource({ events: [] });
    const follower = new IdentityFollower({ ...source, setAuthContext: () => undefined });
    const layer = new DataLayer(source);
    const detach = follower.attach(layer);
    follower.follow(input({ userId: 'u1', owner: 'o1' }));
    await layer.preloadMonths(['2025-04']);
    detach();
    follower.follow(input({ userId: 'u2', owner: 'o1' }));
    await layer.preloadMonths(['2025-04']);
    expect(calls.events).toHaveLength(1);
  });
});
