import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DateRange } from '@/lib/data/dates';
import type { DealRecord, EventRecord } from '@/lib/data/records';
import { COMMISSION_COUNTRY_LIST_KEY, COMMISSION_COUNTRY_MAPPING_KEY } from '@/lib/storage/keys';
import { AgencyCommissionService, calculateCommission, type CommissionData } from './AgencyCommissionService';
import { CommissionFilters } from './CommissionFilters';
import { monthKey } from './dateRanges';
import { geographyLayer } from './test-support/geographyLayer';

const deal = (fields: Partial<DealRecord>): DealRecord => ({ id: 1, ...fields });

describe('calculateCommission', () => {
  it.each([
    [
      'inclusive by default: percentage of the fee',
      { fee: 10000, due_to_booker: 2000, bookings_fee_percentage: 15 },
      1500,
    ],
    [
      '"Exclusive" in any case adds the booker share',
      { fee: 10000, due_to_booker: 2000, bookings_fee_percentage: 15, bookings_fee_type: 'Exclusive' },
      1800,
    ],
    [
      'explicitly inclusive',
      { fee: 10000, due_to_booker: 2000, bookings_fee_percentage: 15, bookings_fee_type: 'inclusive' },
      1500,
    ],
    [
      'numeric texts',
      { fee: '10000', due_to_booker: '2000', bookings_fee_percentage: '15', bookings_fee_type: 'exclusive' },
      1800,
    ],
    ['missing percentage', { fee: 10000, due_to_booker: 2000 }, 0],
    ['percentage that is no number', { fee: 10000, bookings_fee_percentage: 'n/a' }, 0],
    [
      'missing fee on an exclusive deal',
      { due_to_booker: 2000, bookings_fee_percentage: 10, bookings_fee_type: 'exclusive' },
      200,
    ],
    ['a product that overflows', { fee: 1e308, bookings_fee_percentage: 1e308 }, 0],
  ])('%s', (_case, fields, expected) => {
    expect(calculateCommission(deal(fields as Partial<DealRecord>))).toBe(expected);
  });
});

describe('AgencyCommissionService.getCommissionData', () => {
  const projects = [
    { id: 1, title: 'Zephyr', archived: false },
    { id: 2, title: '', archived: false },
    { id: 3, title: 'Aurora', archived: false },
  ];
  const deals: DealRecord[] = [
    { id: 10, fee: 10000, due_to_booker: 2000, bookings_fee_percentage: 15 },
    { id: 11, fee: 1000, due_to_booker: 500, bookings_fee_percentage: 10, bookings_fee_type: 'exclusive' },
  ];
  const event = (id: number, start: string, fields: Partial<EventRecord> = {}): EventRecord => ({
    id,
    start,
    status: 'confirmed',
    active: true,
    project: { id: 1 },
    deal: { id: 10 },
    ...fields,
  });

  beforeEach(() => {
    sessionStorage.clear();
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 4, 10, 12));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('without dates covers the previous, current and next month, even when handed events outside them', async () => {
    const { layer } = geographyLayer({
      events: [
        event(1, '2025-04-02T20:00:00'),
        event(2, '2025-06-30T21:00:00', { deal: { id: 11 }, project: { id: 3 } }),
        event(3, '2025-05-05T20:00:00', { active: false }),
        event(4, '2025-05-06T20:00:00', { deal: null }),
        event(5, '2025-05-07T20:00:00', { deal: { id: 0 } }),
        event(6, '2025-05-08T20:00:00', { deal: { id: 99 }, project: { id: 2 } }),
      ],
      deals,
      projects,
    });
    // The data layer keeps a range's events within its days; these two come
    // from a layer that would not.
    const outside = [event(7, '2025-03-31T20:00:00'), event(8, '2025-07-01T00:00:00')];
    const widened = {
      ...layer,
      getEventsWithMonthKeys: async (range?: DateRange | null, statuses?: readonly string[] | null) => {
        const read = await layer.getEventsWithMonthKeys(range, statuses);
        return {
          events: [...read.events, ...outside],
          monthKeys: [...read.monthKeys, ...outside.map((added) => monthKey(added.start))],
        };
      },
    };

    const data = await new AgencyCommissionService(widened).getCommissionData();
    expect(data.months).toEqual([
      { key: '2025-04', label: 'Apr 2025', commission: 1500, eventCount: 1 },
      { key: '2025-05', label: 'May 2025', commission: 0, eventCount: 0 },
      { key: '2025-06', label: 'Jun 2025', commission: 150, eventCount: 1 },
    ]);
    expect(data).toMatchObject({ totalCommission: 1650, maxCommission: 1500, eventsCount: 7 });
    expect(data.eventDetails.map((detail) => detail.eventId)).toEqual([1, 2]);
    expect(data.allArtists).toEqual([
      { projectId: 3, name: 'Aurora' },
      { projectId: 2, name: 'Project 2' },
      { projectId: 1, name: 'Zephyr' },
    ]);
  });

  it.each([
    [
      'both bounds: every month they name, zeros included',
      { startDate: '2025-02-10', endDate: '2025-04-20' },
      ['2025-02', '2025-03', '2025-04'],
    ],
    ['a start alone: only the months that counted', { startDate: '2025-02-01' }, ['2025-02', '2025-04']],
  ])('%s', async (_case, filters, keys) => {
    const { layer } = geographyLayer({
      events: [event(1, '2025-02-14T20:00:00'), event(2, '2025-04-18T20:00:00')],
      deals,
      projects,
    });
    const data = await new AgencyCommissionService(layer).getCommissionData(filters);
    expect(data.months.map((month) => month.key)).toEqual(keys);
  });

  it('asks for the deals of the active events alone', async () => {
    const { layer, calls } = geographyLayer({
      events: [event(1, '2025-05-01T20:00:00', { active: false, deal: { id: 11 } }), event(2, '2025-05-02T20:00:00')],
      deals,
      projects,
    });
    await new AgencyCommissionService(layer).getCommissionData();
    expect(calls.deals).toEqual([[10]]);
  });

  it('counts only the events of the statuses asked for, in any case', async () => {
    const { layer } = geographyLayer({
      events: [event(1, '2025-05-01T20:00:00'), event(2, '2025-05-02T20:00:00', { status: 'Option' })],
      deals,
      projects,
    });
    const data = await new AgencyCommissionService(layer).getCommissionData({ statuses: ['OPTION', ''] });
    expect(data.eventDetails.map((detail) => detail.eventId)).toEqual([2]);
    expect(data.eventsCount).toBe(1);
  });

  it('maps countries from the mapping stored for the same list, without asking, and puts the rest under "Unknown"', async () => {
    sessionStorage.setItem(COMMISSION_COUNTRY_LIST_KEY, JSON.stringify(['Deutschland', 'Germany']));
    sessionStorage.setItem(
      COMMISSION_COUNTRY_MAPPING_KEY,
      JSON.stringify({ Deutschland: 'Germany', Germany: 'Germany' }),
    );
    const { layer } = geographyLayer({
      events: [
        event(1, '2025-05-01T20:00:00', { location: { id: 1 } }),
        event(2, '2025-05-02T20:00:00', { location: { id: 2 } }),
        event(3, '2025-05-03T20:00:00', { location: { id: 404 } }),
        event(4, '2025-05-04T20:00:00'),
      ],
      deals,
      projects,
      locations: [
        { id: 1, country: 'Deutschland' },
        { id: 2, country: ' Germany ' },
      ],
    });
    const data = await new AgencyCommissionService(layer).getCommissionData();
    expect(console.warn).not.toHaveBeenCalled();
    expect(data.allCountries).toEqual(['Germany', 'Unknown']);
    expect(data.eventDetails.map((detail) => detail.country)).toEqual(['Germany', 'Germany', 'Unknown', 'Unknown']);
  });
});

describe('CommissionFilters.filterCommissionData', () => {
  const data: CommissionData = {
    totalCommission: 200,
    months: [
      { key: '2025-04', label: 'Apr 2025', commission: 150, eventCount: 2 },
      { key: '2025-05', label: 'May 2025', commission: 50, eventCount: 2 },
    ],
    eventsCount: 6,
    maxCommission: 150,
    allArtists: [
      { projectId: 1, name: 'Aurora' },
      { projectId: 2, name: 'Cobalt' },
    ],
    allCountries: ['France', 'Germany'],
    eventDetails: [
      { eventId: 1, projectId: 1, country: 'Germany', monthKey: '2025-04', commission: 100 },
      { eventId: 2, projectId: 2, country: 'France', monthKey: '2025-04', commission: 50 },
      { eventId: 3, projectId: 1, country: 'France', monthKey: '2025-05', commission: 30 },
      { eventId: 4, projectId: 2, country: 'Germany', monthKey: '2025-05', commission: 20 },
    ],
  };

  it.each([
    ['no pins: the data as it is', [], [], [150, 50], [2, 2], 200, 6],
    ['a pinned artist', [1], [], [100, 30], [1, 1], 130, 2],
    ['a pinned country', [], ['Germany'], [100, 20], [1, 1], 120, 2],
    ['artist and country must both match', [1], ['Germany'], [100, 0], [1, 0], 100, 1],
    ['a pin without events', [9], [], [0, 0], [0, 0], 0, 0],
  ])('%s', (_case, artists, countries, commissions, counts, filteredTotal, filteredCount) => {
    const result = CommissionFilters.filterCommissionData(data, artists, countries);
    expect(result.months.map((month) => month.commission)).toEqual(commissions);
    expect(result.months.map((month) => month.eventCount)).toEqual(counts);
    expect(result).toMatchObject({
      totalCommission: 200,
      filteredTotalCommission: filteredTotal,
      filteredEventsCount: filteredCount,
      maxCommission: 150,
      allArtists: data.allArtists,
      allCountries: data.allCountries,
    });
  });

  it('searches, sorts and abbreviates as the lens lists them', () => {
    const artists = [
      { projectId: 1, name: 'Émile' },
      { projectId: 2, name: 'zoe' },
      { projectId: 3, name: 'Adam' },
    ];
    expect(CommissionFilters.filterArtists(artists, '  ZO ')).toEqual([{ projectId: 2, name: 'zoe' }]);
    expect(CommissionFilters.filterArtists(artists, ' ')).toEqual(artists);
    expect(CommissionFilters.sortArtists(artists).map((artist) => artist.name)).toEqual(['Adam', 'Émile', 'zoe']);
    const numbered = ['Artist 10', 'Artist 2', 'Artist 1'].map((name, i) => ({ projectId: i, name }));
    expect(CommissionFilters.sortArtists(numbered).map((artist) => artist.name)).toEqual([
      'Artist 1',
      'Artist 2',
      'Artist 10',
    ]);
    expect(CommissionFilters.filterCountries(['Germany', 'France'], 'MAN')).toEqual(['Germany']);
    expect(CommissionFilters.sortCountries(['Österreich', 'Zambia', 'France'])).toEqual([
      'France',
      'Österreich',
      'Zambia',
    ]);
    expect(['Mar 2025', 'Sep 2025'].map(CommissionFilters.getMonthInitial)).toEqual(['M', 'S']);
  });
});
