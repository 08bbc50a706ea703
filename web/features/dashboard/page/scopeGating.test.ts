import { describe, expect, it } from 'vitest';
import type { IntegrationRecord } from '@/lib/integrations/types';
import { findLensType, LENS_TYPES } from './lensTypes';
import { visibleInstanceViews, visibleLensTypes } from './scopeGating';

const kevra = (fields: Partial<IntegrationRecord>): IntegrationRecord => ({
  id: 'k1',
  user_id: 'owner',
  integration_type: 'api_key',
  integration_platform: 'kevra',
  api_key: '********',
  salt_version: '',
  is_active: true,
  config: {},
  created_at: '',
  updated_at: '',
  ...fields,
});

const ALL = ['totals', 'deal-types', 'time', 'roster', 'geo', 'agency-commission', 'world'];

describe('visibleLensTypes', () => {
  it.each([
    ['no KEVRA integration selected', null, ALL],
    ['the owner', kevra({ isOwner: true, scopes: [] }), ALL],
    ['a record that does not say who owns it', kevra({ scopes: [] }), ALL],
    ['a share of events and deals', kevra({ isOwner: false, scopes: ['events', 'deals'] }), ['totals', 'deal-types']],
    [
      'a share that adds projects',
      kevra({ isOwner: false, scopes: ['projects', 'deals', 'events'] }),
      ['totals', 'deal-types', 'time', 'roster'],
    ],
    [
      'a share that adds locations',
      kevra({ isOwner: false, scopes: ['events', 'deals', 'locations'] }),
      ['totals', 'deal-types', 'geo', 'world'],
    ],
    [
      'a share of every scope the catalogue needs',
      kevra({ isOwner: false, scopes: ['locations', 'projects', 'deals', 'events'] }),
      ALL,
    ],
    ['a share without scopes', kevra({ isOwner: false }), []],
    ['a share with an empty scope list', kevra({ isOwner: false, scopes: [] }), []],
  ])('%s', (_case, record, expected) => {
    expect(visibleLensTypes(record).map((type) => type.id)).toEqual(expected);
  });
});

describe('visibleInstanceViews', () => {
  const instances = [
    { instanceId: '1', typeId: 'roster', title: 'R' },
    { instanceId: '2', typeId: 'heatmap', title: 'H' },
    { instanceId: '3', typeId: 'totals', title: 'T' },
    { instanceId: '4', typeId: 'totals', title: 'T2' },
  ];

  it('keeps list order and pairs each visible instance with its catalogue row', () => {
    const views = visibleInstanceViews(instances, null);
    expect(views.map((view) => view.instance.instanceId)).toEqual(['1', '3', '4']);
    expect(views[0].meta).toBe(findLensType('roster'));
  });

  it('leaves out instances of hidden types', () => {
    const shared = kevra({ isOwner: false, scopes: ['events', 'deals'] });
    expect(visibleInstanceViews(instances, shared).map((view) => view.instance.instanceId)).toEqual(['3', '4']);
  });
});

it('the catalogue has unique ids and finds only its own rows', () => {
  expect(new Set(LENS_TYPES.map((type) => type.id)).size).toBe(LENS_TYPES.length);
  expect(findLensType('world')?.name).toBe('The Globe');
  expect(findLensType('heatmap')).toBeUndefined();
});
