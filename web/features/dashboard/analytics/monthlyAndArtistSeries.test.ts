import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DataLayer } from '@/lib/data/layer/DataLayer';
import type { DealRecord, EventRecord, ProjectRecord } from '@/lib/data/records';
import { memorySource } from '@/lib/data/test-support/memorySource';
import { restoreTimeZoneAfterEach, TIME_ZONES, switchTimeZone } from '@/lib/data/test-support/timeZone';
import { ArtistTimeSeriesService, type ArtistSeriesFilters } from './ArtistTimeSeriesService';
import type { LensFilters } from './lensFilters';
import { MonthlyStatusRevenueService } from './MonthlyStatusRevenueService';

interface Data {
  events: EventRecord[];
  deals: DealRecord[];
  projects: ProjectRecord[];
}

let nextEventId = 1;
const event = (start: string, project: number, deal: number | null, status = 'confirmed'): EventRecord => ({
  id: nextEventId++,
  start,
  status,
  project: { id: project },
  deal: deal === null ? null : { id: deal },
});

const artists = (count: number): ProjectRecord[] =>
  Array.from({ length: count }, (_, i) => ({ id: i + 1, title: `Artist ${i + 1}`, archived: false }));

const deals: DealRecord[] = [
  { id: 10, due_to_artist: 100, due_to_booker: 50 },
  { id: 11, due_to_artist: '200' },
  { id: 12, due_to_artist: 300, due_to_booker: 100 },
];

// Each service on a layer of its own, so that every read it makes is seen.
async function monthly(data: Data, filters?: LensFilters | null) {
  const { source, calls } = memorySource(data);
  const rows = await new MonthlyStatusRevenueService(new DataLayer(source).api).getMonthlyNetRevenueByStatus(filters);
  return { rows, windows: calls.events.map((f) => [f.start!.value, f.end!.value]) };
}

async function artistSeries(data: Data, filters?: ArtistSeriesFilters | null) {
  const { source, calls } = memorySource(data);
  const series = await new ArtistTimeSeriesService(new DataLayer(source).api).getTimeSeries(filters);
  return { series, windows: calls.events.map((f) => [f.start!.value, f.end!.value]) };
}

type RowFields = Partial<Record<'confirmed' | 'option' | 'interest' | 'cancelled' | 'total', number>>;
const row = (key: string, label: string, fields: RowFields = {}) => ({
  key,
  label,
  confirmed: 0,
  option: 0,
  interest: 0,
  cancelled: 0,
  total: 0,
  ...fields,
});

beforeEach(() => {
  vi.spyOn(console, 'debug').mockImplementation(() => undefined);
  vi.useFakeTimers({ toFake: ['Date'] });
});
afterEach(() => vi.useRealTimers());
restoreTimeZoneAfterEach();

describe.each(TIME_ZONES)('covered months in %s', (zone) => {
  beforeEach(() => switchTimeZone(zone));

  it('without dates reads and covers the previous, current and next month, the last day of the next included', async () => {
    vi.setSystemTime(new Date(2025, 4, 10, 12));
    const data = {
      events: [
        event('2025-03-31T23:30:00', 1, 10),
        event('2025-04-01T00:00:00', 1, 10),
        event('2025-04-10T12:00:00', 2, 11, 'option'),
        event('2025-06-30T23:30:00', 1, 12),
        event('2025-07-01T00:00:00', 2, 11),
      ],
      deals,
      projects: artists(2),
    };
    const windows = [
      ['2025-04-01T00:00:00', '2025-04-30T23:59:59'],
      ['2025-05-01T00:00:00', '2025-05-31T23:59:59'],
      ['2025-06-01T00:00:00', '2025-06-30T23:59:59'],
    ];

    expect(await monthly(data, null)).toEqual({
      rows: [
        row('2025-04', 'Apr 2025', { confirmed: 150, option: 200, total: 350 }),
        row('2025-05', 'May 2025'),
        row('2025-06', 'Jun 2025', { confirmed: 400, total: 400 }),
      ],
      windows,
    });
    expect(await artistSeries(data, {})).toEqual({
      series: {
        months: ['2025-04', '2025-05', '2025-06'],
        labels: ['Apr 2025', 'May 2025', 'Jun 2025'],
        series: [
          { projectId: 1, name: 'Artist 1', values: [150, 0, 400], total: 550 },
          { projectId: 2, name: 'Artist 2', values: [200, 0, 0], total: 200 },
        ],
        maxValue: 400,
        projects: [
          { id: 1, name: 'Artist 1', total: 550 },
          { id: 2, name: 'Artist 2', total: 200 },
        ],
        selectedTotal: 750,
      },
      windows,
    });
  });

  it('with both dates covers every month they name, a month without events as zeros', async () => {
    vi.setSystemTime(new Date(2025, 6, 1));
    const data = {
      events: [event('2025-01-15T00:00:00', 1, 10), event('2025-03-10T23:00:00', 2, 11, 'interest')],
      deals,
      projects: artists(2),
    };
    const range = { startDate: '2025-01-15', endDate: '2025-03-10' };

    expect((await monthly(data, range)).rows).toEqual([
      row('2025-01', 'Jan 2025', { confirmed: 150, total: 150 }),
      row('2025-02', 'Feb 2025'),
      row('2025-03', 'Mar 2025', { interest: 200, total: 200 }),
    ]);
    const { series } = await artistSeries(data, range);
    expect(series.months).toEqual(['2025-01', '2025-02', '2025-03']);
    expect(series.series.map((s) => s.values)).toEqual([
      [0, 0, 200],
      [150, 0, 0],
    ]);
  });
});

describe('months decided by the events', () => {
  // Only a start date: the data layer reads from March to the current month (June).
  it('covers exactly the months of counted events; an event without a found deal makes a month only in the monthly service', async () => {
    vi.setSystemTime(new Date(2025, 5, 20));
    const data = {
      events: [
        event('2025-06-08T10:00:00', 2, 11),
        event('2025-04-05T10:00:00', 1, 10),
        event('2025-05-05T10:00:00', 2, null),
        event('2025-03-06T10:00:00', 1, 99),
      ],
      deals,
      projects: artists(2),
    };
    const filters = { startDate: '2025-03-01' };

    const { rows, windows } = await monthly(data, filters);
    expect(windows.map(([start]) => start.slice(0, 7))).toEqual(['2025-03', '2025-04', '2025-05', '2025-06']);
    expect(rows).toEqual([
      row('2025-03', 'Mar 2025'),
      row('2025-04', 'Apr 2025', { confirmed: 150, total: 150 }),
      row('2025-05', 'May 2025'),
      row('2025-06', 'Jun 2025', { confirmed: 200, total: 200 }),
    ]);

    const { series } = await artistSeries(data, filters);
    expect(series).toMatchObject({
      months: ['2025-04', '2025-06'],
      labels: ['Apr 2025', 'Jun 2025'],
      series: [
        { projectId: 2, values: [0, 200] },
        { projectId: 1, values: [150, 0] },
      ],
    });
  });
});

describe('MonthlyStatusRevenueService statuses', () => {
  const data = {
    events: [
      event('2025-03-01T10:00:00', 1, 10, 'Declined'),
      event('2025-03-02T10:00:00', 1, 11, 'CONFIRMED'),
      event('2025-03-03T10:00:00', 1, 12, 'Option'),
      event('2025-03-04T10:00:00', 1, 12, 'interest'),
      event('2025-03-05T10:00:00', 1, 11, 'Cancelled'),
      { ...event('2025-03-06T10:00:00', 1, 10), status: undefined },
    ],
    deals,
    projects: artists(1),
  };

  it.each([
    [undefined, { confirmed: 200, option: 400, interest: 400, cancelled: 200, total: 1500 }],
    [['CONFIRMED', ''], { confirmed: 200, total: 200 }],
    [['declined'], { total: 150 }],
  ])('status filter %j', async (statuses, fields) => {
    const { rows } = await monthly(data, { startDate: '2025-03-01', endDate: '2025-03-31', statuses });
    expect(rows).toEqual([row('2025-03', 'Mar 2025', fields)]);
  });
});

describe('ArtistTimeSeriesService ranking and selection', () => {
  const march = { startDate: '2025-03-01', endDate: '2025-03-31' };
  const shared = 20;
  // Net revenue per event: artist n earns the deal of id n (artist 5 twice through one deal).
  const data: Data = {
    events: [
      event('2025-03-01T10:00:00', 1, 1),
      event('2025-03-02T10:00:00', 5, shared),
      event('2025-03-03T10:00:00', 2, 2),
      event('2025-03-04T10:00:00', 3, 3),
      event('2025-03-05T10:00:00', 4, 4),
      event('2025-03-06T10:00:00', 6, 6),
      event('2025-03-07T10:00:00', 7, 7),
      event('2025-03-08T10:00:00', 5, shared),
      event('2025-03-09T10:00:00', 8, null),
    ],
    deals: [
      { id: 1, due_to_artist: 100 },
      { id: 2, due_to_artist: 500, due_to_booker: 200 },
      { id: 3, due_to_artist: 300 },
      { id: 4, due_to_artist: 500 },
      { id: 6, due_to_artist: 600 },
      { id: 7, due_to_artist: 200 },
      { id: shared, due_to_artist: 150 },
    ],
    projects: [
      ...artists(8).slice(0, 6),
      { id: 7, title: '', archived: false },
      { id: 8, title: 'Artist 8', archived: false },
    ],
  };

  it('ranks every counted artist by total, equal totals in order of their first event', async () => {
    const { series } = await artistSeries(data, march);
    expect(series.projects).toEqual([
      { id: 2, name: 'Artist 2', total: 700 },
      { id: 6, name: 'Artist 6', total: 600 },
      { id: 4, name: 'Artist 4', total: 500 },
      { id: 5, name: 'Artist 5', total: 300 },
      { id: 3, name: 'Artist 3', total: 300 },
      { id: 7, name: 'Project 7', total: 200 },
      { id: 1, name: 'Artist 1', total: 100 },
    ]);
  });

  it.each([
    ['no pins', {}, [2, 6, 4, 5, 3], 2400, 700],
    ['topN 2', { topN: 2 }, [2, 6], 1300, 700],
    ['topN 0', { topN: 0 }, [], 0, 0],
    ['a negative topN', { topN: -1 }, [], 0, 0],
    ['an empty pin list', { includeProjectIds: [] }, [2, 6, 4, 5, 3], 2400, 700],
    ['pins on an artist without revenue', { includeProjectIds: [3, 8] }, [3], 300, 300],
    ['pins, in ranking order, over topN', { includeProjectIds: [1, 2], topN: 1 }, [2, 1], 800, 700],
  ])('selects for %s', async (_, filters, ids, selectedTotal, maxValue) => {
    const { series } = await artistSeries(data, { ...march, ...filters });
    expect(series.series.map((s) => s.projectId)).toEqual(ids);
    expect(series).toMatchObject({ selectedTotal, maxValue });
    expect(series.projects).toHaveLength(7);
  });
});
