import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createInstance, newInstanceId, withFilters, withState, withTitle, withoutInstance } from './lensInstanceList';
import { loadLensInstances } from './lensInstanceStore';
import { resetStorage } from './testing/session';
import type { LensInstance } from './types';

const USER_KEY = 'dashboard_lens_instances-u1';
const stored = (key: string, value: unknown) => localStorage.setItem(key, JSON.stringify(value));
const own: LensInstance[] = [{ instanceId: '1-own', typeId: 'roster', title: 'Mine' }];
const legacy: LensInstance[] = [{ instanceId: '1-old', typeId: 'totals', title: 'Old', filters: { statuses: ['option'] } }];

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

describe('createInstance', () => {
  it.each([
    ['a title, trimmed', 'totals', '  My totals  ', 'My totals'],
    ['no title: the type name', 'roster', undefined, 'Top Artists'],
    ['a blank title: the type name', 'deal-types', '   ', 'Revenue Over Time'],
    ['a geography type without title: its name', 'agency-commission', undefined, 'Total Agency Commission Revenue'],
    ['an unknown type without title: the type id', 'heatmap', undefined, 'heatmap'],
    ['an unknown type with a title', 'heatmap', 'Countries', 'Countries'],
  ])('%s', (_case, typeId, title, expected) => {
    const instance = createInstance(typeId, title, undefined, 42, 0.5);
    expect(instance).toEqual({ instanceId: '42-i', typeId, title: expected });
    expect('filters' in instance).toBe(false);
    expect('state' in instance).toBe(false);
  });

  it('keeps given filters', () => {
    const filters = { startDate: '2025-01-01', endDate: null, statuses: [] };
    expect(createInstance('totals', undefined, filters).filters).toEqual(filters);
  });

  it.each([
    [0.123456789, /^9-4fzzzx$/],
    [0.5, /^9-i$/],
    [0, /^9-$/],
  ])('ids are the time, "-" and at most six base-36 digits of the fraction (%s)', (fraction, pattern) => {
    expect(newInstanceId(9, fraction)).toMatch(pattern);
  });

  it('gives two instances of one type different ids', () => {
    expect(createInstance('totals').instanceId).not.toBe(createInstance('totals').instanceId);
  });
});

describe('list updates', () => {
  const list: LensInstance[] = [
    { instanceId: 'a', typeId: 'totals', title: 'A', filters: { startDate: '2025-01-01', includeProjectIds: [3] }, state: { pinnedProjectIds: [1] } },
    { instanceId: 'b', typeId: 'roster', title: 'B' },
  ];

  it('lays filters and state over the old ones, keeping other fields', () => {
    const filtered = withFilters(list, 'a', { startDate: null, endDate: '2025-03-31', statuses: ['confirmed'] });
    expect(filtered[0].filters).toEqual({ startDate: null, endDate: '2025-03-31', statuses: ['confirmed'], includeProjectIds: [3] });
    expect(withFilters(list, 'b', { statuses: [] })[1].filters).toEqual({ statuses: [] });
    expect(withState(list, 'a', { pinnedCountries: ['Spain'] })[0].state).toEqual({ pinnedProjectIds: [1], pinnedCountries: ['Spain'] });
    expect(withTitle(list, 'b', '  spaced ')[1].title).toBe('  spaced ');
    expect(withoutInstance(list, 'a').map((i) => i.instanceId)).toEqual(['b']);
  });

  it('changes nothing for an id not in the list', () => {
    for (const next of [
      withFilters(list, 'zz', { statuses: [] }),
      withState(list, 'zz', {}),
      withTitle(list, 'zz', 'x'),
      withoutInstance(list, 'zz'),
    ]) {
      expect(next).toBe(list);
    }
  });
});
