import { beforeEach, describe, expect, it, vi } from 'vitest';
import { loadLensInstances } from './lensInstanceStore';
import { resetStorage } from './test-support/session';
import type { LensInstance } from './types';

const USER_KEY = 'dashboard_lens_instances-u1';
const stored = (key: string, value: unknown) => localStorage.setItem(key, JSON.stringify(value));
const own: LensInstance[] = [{ instanceId: '1-own', typeId: 'roster', title: 'Mine' }];
const legacy: LensInstance[] = [
  { instanceId: '1-old', typeId: 'totals', title: 'Old', filters: { statuses: ['option'] } },
];

describe('loadLensInstances', () => {
  beforeEach(() => {
    resetStorage();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1_700_000_000_000);
    return () => vi.useRealTimers();
  });

  it('takes the user key first and never copies the older keys over it', async () => {
    stored(USER_KEY, own);
    stored('dashboard_lens_instances', legacy);
    stored('selected_lenses', ['geo']);
    expect(await loadLensInstances('u1')).toEqual(own);
    expect(JSON.parse(localStorage.getItem(USER_KEY)!)).toEqual(own);
  });

  it('takes over the list kept without a user and writes it under the user key', async () => {
    stored('dashboard_lens_instances', legacy);
    stored('selected_lenses', ['geo']);
    expect(await loadLensInstances('u1')).toEqual(legacy);
    expect(JSON.parse(localStorage.getItem(USER_KEY)!)).toEqual(legacy);
  });

  it('turns "selected_lenses" into one lens per type id, titled with the id', async () => {
    stored('selected_lenses', ['totals', 'geo']);
    expect(await loadLensInstances('u1')).toEqual([
      { instanceId: '1700000000000-0', typeId: 'totals', title: 'totals' },
      { instanceId: '1700000000000-1', typeId: 'geo', title: 'geo' },
    ]);
  });

  it('gives the empty list when no key holds anything', async () => {
    expect(await loadLensInstances('u1')).toEqual([]);
  });

  it.each([
    ['an object', { instanceId: 'x' }],
    ['a text', 'totals'],
    ['a number', 7],
    ['non-JSON text', null],
  ])('treats %s at every key as missing', async (_case, value) => {
    for (const key of [USER_KEY, 'dashboard_lens_instances', 'selected_lenses']) {
      if (value === null) localStorage.setItem(key, 'not json');
      else stored(key, value);
    }
    expect(await loadLensInstances('u1')).toEqual([]);
    stored('selected_lenses', ['time']);
    expect(await loadLensInstances('u1')).toEqual([{ instanceId: '1700000000000-0', typeId: 'time', title: 'time' }]);
  });
});
