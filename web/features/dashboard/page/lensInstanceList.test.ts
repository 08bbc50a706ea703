import { describe, expect, it } from 'vitest';
import type { LensInstance } from '../framework/types';
import { createInstance, newInstanceId, withFilters, withState, withTitle, withoutInstance } from './lensInstanceList';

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
    {
      instanceId: 'a',
      typeId: 'totals',
      title: 'A',
      filters: { startDate: '2025-01-01', includeProjectIds: [3] },
      state: { pinnedProjectIds: [1] },
    },
    { instanceId: 'b', typeId: 'roster', title: 'B' },
  ];

  it('lays filters and state over the old ones, keeping other fields', () => {
    const filtered = withFilters(list, 'a', { startDate: null, endDate: '2025-03-31', statuses: ['confirmed'] });
    expect(filtered[0].filters).toEqual({
      startDate: null,
      endDate: '2025-03-31',
      statuses: ['confirmed'],
      includeProjectIds: [3],
    });
    expect(withFilters(list, 'b', { statuses: [] })[1].filters).toEqual({ statuses: [] });
    expect(withState(list, 'a', { pinnedCountries: ['Spain'] })[0].state).toEqual({
      pinnedProjectIds: [1],
      pinnedCountries: ['Spain'],
    });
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
