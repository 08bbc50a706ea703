import { describe, expect, it } from 'vitest';
import { bindDataService, type BindingMemory } from './bindDataService';

type Step = { userId: string | null; loading?: boolean; owner?: string | null };

// Replays what one caller of the hook sees and records what it did to the service.
function replay(steps: Step[]) {
  const done: string[] = [];
  const service = {
    setAuthContext: (user: string | null, app?: string | null, owner?: string | null) =>
      done.push(`set ${user} ${app} ${owner}`),
    clearCache: () => done.push('clearCache'),
    clearDataCache: () => done.push('clearDataCache'),
  };
  const memory: BindingMemory = { userId: null, ownerId: null };
  for (const step of steps) {
    bindDataService(service, memory, {
      userId: step.userId,
      integrationsLoading: step.loading ?? false,
      ownerUserId: () => step.owner ?? null,
      appId: 'app',
    });
  }
  return done;
}

describe('bindDataService', () => {
  it.each([
    ['signed out: nothing', [{ userId: null }], []],
    ['waits for the integrations', [{ userId: 'u1', loading: true }], []],
    ['own integration', [{ userId: 'u1', owner: 'u1' }], ['set u1 app u1']],
    ['no integration selected', [{ userId: 'u1', owner: null }], ['set u1 app null']],
    [
      'a shared integration chosen later clears the rates',
      [{ userId: 'u1', owner: 'u1' }, { userId: 'u1', owner: 'o2' }],
      ['set u1 app u1', 'clearDataCache', 'set u1 app o2'],
    ],
    [
      'sign-out forgets user, owner and rates',
      [{ userId: 'u1', owner: 'u1' }, { userId: null }],
      ['set u1 app u1', 'clearCache'],
    ],
    [
      'the owner seen before survives a change of user',
      [{ userId: 'u1', owner: 'o1' }, { userId: 'u2', loading: true }, { userId: 'u2', owner: 'o1' }],
      ['set u1 app o1', 'clearCache', 'set u2 app o1'],
    ],
  ] as const)('%s', (_name, steps, expected) => {
    expect(replay(steps as unknown as Step[])).toEqual(expected);
  });
});
