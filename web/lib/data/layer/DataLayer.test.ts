import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EventRecord } from '../records';
import { monthKey } from '../dates';
import { gate, memorySource } from '../test-support/memorySource';
import { restoreTimeZoneAfterEach, TIME_ZONES, switchTimeZone } from '../test-support/timeZone';
import { DataLayer } from './DataLayer';

const project = (id: number, archived: unknown = false) => ({ id, title: `Artist ${id}`, archived }) as never;
const event = (id: number, start: string, extra: Partial<EventRecord> = {}): EventRecord => ({
  id,
  start,
  status: 'confirmed',
  project: { id: 1 },
  ...extra,
});

let log: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 3, 15, 12, 0, 0));
  log = vi.spyOn(console, 'debug').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});
restoreTimeZoneAfterEach();

const advance = (ms: number) => vi.setSystemTime(Date.now() + ms);

describe('events of a range', () => {
  it.each(TIME_ZONES)('loads each month of the range once and keeps the days of the range, in %s', async (zone) => {
    switchTimeZone(zone);
    const { source, calls } = memorySource({
      events: [
        event(1, '2025-03-09T23:59:59'),
        event(2, '2025-03-10T00:00:00'),
        event(3, '2025-04-15T20:00:00'),
        event(4, '2025-05-20T23:59:59'),
        event(5, '2025-05-21T00:00:00'),
      ],
      projects: [project(1)],
    });
    const layer = new DataLayer(source);
    const events = await layer.getEventsByRange({ startDate: '2025-03-10', endDate: '2025-05-20' });
    expect(events.map((e) => e.id)).toEqual([2, 3, 4]);
    expect(calls.events.map((f) => [f.start!.value, f.end!.value])).toEqual([
      ['2025-03-01T00:00:00', '2025-03-31T23:59:59'],
      ['2025-04-01T00:00:00', '2025-04-30T23:59:59'],
      ['2025-05-01T00:00:00', '2025-05-31T23:59:59'],
    ]);
    expect(calls.events[0].start).toMatchObject({ field: 'start', operator: 'gte' });
    expect(calls.events[0].end).toMatchObject({ field: 'start', operator: 'lte' });
  });

  it('without dates takes the previous, current and next month whole', async () => {
    const { source, calls } = memorySource({
      events: [event(1, '2025-03-01T00:00:00'), event(2, '2025-05-31T23:00:00'), event(3, '2025-06-01T10:00:00')],
      projects: [project(1)],
    });
    const events = await new DataLayer(source).getEventsByRange(null);
    expect(events.map((e) => e.id)).toEqual([1, 2]);
    expect(calls.events).toHaveLength(3);
  });

  it.each([
    ['a start after the end', { startDate: '2025-05-01', endDate: '2025-03-31' }],
    ['a start only, in a later month than today', { startDate: '2025-06-01', endDate: null }],
  ])('answers nothing and asks nothing for %s', async (_name, range) => {
    const { source, calls } = memorySource({ events: [event(1, '2025-06-02T10:00:00')] });
    expect(await new DataLayer(source).getEventsByRange(range)).toEqual([]);
    expect(calls.events).toEqual([]);
  });

  it('returns an event delivered in two months once, and every event without a numeric id', async () => {
    const { source } = memorySource({
      events: [
        event(7, '2025-03-31T22:00:00'),
        event(7, '2025-04-01T09:00:00'),
        event('x' as never, '2025-04-02T09:00:00'),
        event('x' as never, '2025-04-03T09:00:00'),
      ],
      projects: [project(1)],
    });
    const events = await new DataLayer(source).getEventsByRange({ startDate: '2025-03-01', endDate: '2025-04-30' });
    expect(events.map((e) => [e.id, e.start])).toEqual([
      [7, '2025-03-31T22:00:00'],
      ['x', '2025-04-02T09:00:00'],
      ['x', '2025-04-03T09:00:00'],
    ]);
  });

  it('keeps only events of projects that are archived exactly false', async () => {
    const { source, calls } = memorySource({
      events: [
        event(1, '2025-04-01T10:00:00', { project: { id: 1 } }),
        event(2, '2025-04-02T10:00:00', { project: { id: 2 } }),
        event(3, '2025-04-03T10:00:00', { project: { id: 3 } }),
        event(4, '2025-04-04T10:00:00', { project: { id: 4 } }),
        event(5, '2025-04-05T10:00:00', { project: null }),
        event(6, '2025-04-06T10:00:00', { project: { id: '1' } }),
      ],
      projects: [project(1), project(2, true), { id: 3, title: 'No flag' }],
    });
    const events = await new DataLayer(source).getEventsByRange({ startDate: '2025-04-01', endDate: '2025-04-30' });
    expect(events.map((e) => e.id)).toEqual([1]);
    expect(calls.projects).toEqual([[1, 2, 3, 4]]);
  });

  it('keeps every event when none carries a numeric project id', async () => {
    const { source, calls } = memorySource({
      events: [
        event(1, '2025-04-01T10:00:00', { project: undefined }),
        event(2, '2025-04-02T10:00:00', { project: { id: '2' } }),
      ],
    });
    const events = await new DataLayer(source).getEventsByRange({ startDate: '2025-04-01', endDate: '2025-04-30' });
    expect(events.map((e) => e.id)).toEqual([1, 2]);
    expect(calls.projects).toEqual([]);
  });

  it('reads the deals of the events of wanted statuses alongside the projects, and fails with that read', async () => {
    const { source, calls, control } = memorySource({
      events: [
        event(1, '2025-04-01T10:00:00', { status: 'Confirmed', project: { id: 1 }, deal: { id: 10 } }),
        event(2, '2025-04-02T10:00:00', { status: 'option', project: { id: 2 }, deal: { id: 20 } }),
        event(3, '2025-04-03T10:00:00', { status: 'confirmed', project: { id: 2 }, deal: { id: 30 } }),
        event(4, '2025-04-04T10:00:00', { status: 'confirmed', project: { id: 1 }, deal: { id: 10 } }),
      ],
      projects: [project(1), project(2, true)],
      deals: [{ id: 10 }, { id: 20 }, { id: 30 }],
    });
    const projectsAnswer = gate();
    const readProjects = source.getProjectsByIds;
    source.getProjectsByIds = async (ids) => (await projectsAnswer.promise, readProjects(ids));
    const layer = new DataLayer(source);
    const april = { startDate: '2025-04-01', endDate: '2025-04-30' };

    const read = layer.getEventsByRangeAndStatus(april, ['confirmed'], { refs: ['deal'] });
    // The deals go out while the projects are still unanswered; those of an archived project's events too.
    await vi.waitFor(() => expect(calls.deals).toEqual([[10, 30]]));
    projectsAnswer.open();
    expect((await read).map((e) => e.id)).toEqual([1, 4]);
    await layer.api.getDealsByIds([10]);
    expect(calls.deals).toHaveLength(1);

    control.failDeals = new Error('Failed to fetch deals: Internal Server Error (500)');
    layer.clearDataCaches();
    await expect(layer.getEventsByRangeAndStatus(april, null, { refs: ['deal'] })).rejects.toThrow(
      'Internal Server Error (500)',
    );
  });

  it('fails when the projects of the range cannot be read', async () => {
    const { source, control } = memorySource({ events: [event(1, '2025-04-01T10:00:00')], projects: [project(1)] });
    control.failProjects = new Error('Failed to fetch projects: Internal Server Error (500)');
    await expect(
      new DataLayer(source).getEventsByRange({ startDate: '2025-04-01', endDate: '2025-04-30' }),
    ).rejects.toThrow('Internal Server Error (500)');
  });

  it.each([
    [
      ['Confirmed', ''],
      [1, 3],
    ],
    [['OPTION', 'cancelled'], [2]],
    [[], [1, 2, 3, 4]],
    [[''], [1, 2, 3, 4]],
  ])('filters by the statuses %j without regard to case', async (statuses, ids) => {
    const { source } = memorySource({
      events: [
        event(1, '2025-04-01T10:00:00', { status: 'confirmed' }),
        event(2, '2025-04-02T10:00:00', { status: 'Option' }),
        event(3, '2025-04-03T10:00:00', { status: 'CONFIRMED' }),
        event(4, '2025-04-04T10:00:00', { status: '' }),
      ],
      projects: [project(1)],
    });
    const range = { startDate: '2025-04-01', endDate: '2025-04-30' };
    const events = await new DataLayer(source).getEventsByRangeAndStatus(range, statuses);
    expect(events.map((e) => e.id)).toEqual(ids);
  });
});

describe('month cache', () => {
  const april = { startDate: '2025-04-01', endDate: '2025-04-30' };

  it.each([
    [0, 1],
    [150_000, 1],
    [299_999, 1],
    [300_000, 2],
    [300_001, 2],
  ])('a month read %i ms ago costs %i load(s) in all', async (age, loads) => {
    const { source, calls } = memorySource({ events: [] });
    const layer = new DataLayer(source);
    await layer.getEventsByRange(april);
    advance(age);
    await layer.getEventsByRange(april);
    expect(calls.events).toHaveLength(loads);
  });

  it('logs a hit with its age in minutes', async () => {
    const layer = new DataLayer(memorySource({ events: [] }).source);
    await layer.preloadMonths(['2025-03']);
    advance(150_000);
    await layer.preloadMonths(['2025-03']);
    expect(log).toHaveBeenCalledWith('[DataLayer] Month 2025-03 cache HIT (age: 2.5m)');
  });

  it('shares one load between callers asking for the same month at once', async () => {
    const { source, calls, control } = memorySource({
      events: [event(1, '2025-04-03T10:00:00')],
      projects: [project(1)],
    });
    const held = gate();
    control.hold = held.promise;
    const layer = new DataLayer(source);
    const first = layer.getEventsByRange(april);
    const second = layer.getEventsByRange(april);
    held.open();
    expect((await first).map((e) => e.id)).toEqual([1]);
    expect((await second).map((e) => e.id)).toEqual([1]);
    expect(calls.events).toHaveLength(1);
    expect(calls.projects).toHaveLength(1);
    expect(log).toHaveBeenCalledWith('[DataLayer] Month 2025-04 already fetching, deduping request');
  });

  it.each([
    [0, 'Temporarily throttled after failure', 1],
    [4_999, 'Temporarily throttled after failure', 1],
    [5_000, null, 2],
  ])('%i ms after a failed load a call fails with %s (loads: %i)', async (wait, message, loads) => {
    const { source, calls, control } = memorySource({ events: [] });
    const layer = new DataLayer(source);
    await layer.preloadMonths(['2025-04']);
    advance(300_000);
    control.failEvents = new Error('Failed to fetch events: Unauthorized (401)');
    await expect(layer.preloadMonths(['2025-04'])).rejects.toThrow('Failed to fetch events: Unauthorized (401)');
    control.failEvents = null;
    advance(wait);
    const next = layer.preloadMonths(['2025-04']);
    if (message) await expect(next).rejects.toThrow(message);
    else await expect(next).resolves.toBeUndefined();
    expect(calls.events).toHaveLength(loads + 1);
  });

  it('fails a range with the first failed month while the other months still fill the cache', async () => {
    const { source, calls } = memorySource({ events: [] });
    const layer = new DataLayer(source);
    const realGetEvents = source.getEvents;
    source.getEvents = (filters) =>
      filters!.start!.value.startsWith('2025-03') ? Promise.reject(new Error('boom')) : realGetEvents(filters);
    await expect(layer.getEventsByRange({ startDate: '2025-03-01', endDate: '2025-04-30' })).rejects.toThrow('boom');
    await layer.preloadMonths(['2025-04']);
    expect(calls.events).toHaveLength(1);
  });
});

describe('records by id', () => {
  const deals = [
    { id: 3, due_to_artist: 100 },
    { id: 5, due_to_artist: 50 },
  ];

  it('answers found records in input order, remembers ids found without a record as long as records, and asks again once stale', async () => {
    const { source, calls } = memorySource({ deals });
    const layer = new DataLayer(source);
    expect(await layer.api.getDealsByIds([3, 4, 3])).toEqual([deals[0], deals[0]]);
    advance(299_999);
    expect(await layer.api.getDealsByIds([4, 3, 4])).toEqual([deals[0]]);
    expect(calls.deals).toEqual([[3, 4]]);
    advance(1);
    await layer.api.getDealsByIds([3, 4]);
    expect(calls.deals).toEqual([
      [3, 4],
      [3, 4],
    ]);
  });

  it('asks again for an id found without a record after a refresh', async () => {
    const { source, calls } = memorySource({ deals });
    const layer = new DataLayer(source);
    await layer.api.getDealsByIds([4]);
    layer.api.clearDataCaches();
    await layer.api.getDealsByIds([4]);
    expect(calls.deals).toEqual([[4], [4]]);
  });

  it('shares reads under way per id between callers', async () => {
    const { source, calls, control } = memorySource({ deals });
    const held = gate();
    control.hold = held.promise;
    const layer = new DataLayer(source);
    const first = layer.api.getDealsByIds([3, 4]);
    const second = layer.api.getDealsByIds([4, 5, 3]);
    held.open();
    expect(await first).toEqual([deals[0]]);
    expect(await second).toEqual([deals[1], deals[0]]);
    expect(calls.deals).toEqual([[3, 4], [5]]);
  });

  it('fails with a failed read, and refuses its ids for 5 seconds without asking', async () => {
    const { source, calls, control } = memorySource({ deals });
    const layer = new DataLayer(source);
    control.failDeals = new Error('Failed to fetch deals: Internal Server Error (500)');
    await expect(layer.api.getDealsByIds([3, 5])).rejects.toThrow('Internal Server Error (500)');
    control.failDeals = null;
    advance(4_999);
    await expect(layer.api.getDealsByIds([5])).rejects.toThrow('Temporarily throttled after failure');
    expect(calls.deals).toHaveLength(1);
    advance(1);
    expect(await layer.api.getDealsByIds([3, 5])).toEqual(deals);
    expect(calls.deals).toHaveLength(2);
  });

  it('fails a range while its projects are throttled, rather than dropping its events', async () => {
    const { source, control } = memorySource({ events: [event(1, '2025-04-01T10:00:00')], projects: [project(1)] });
    const layer = new DataLayer(source);
    const april = { startDate: '2025-04-01', endDate: '2025-04-30' };
    control.failProjects = new Error('Failed to fetch projects: Internal Server Error (500)');
    await expect(layer.getEventsByRange(april)).rejects.toThrow('Internal Server Error (500)');
    control.failProjects = null;
    await expect(layer.getEventsByRange(april)).rejects.toThrow('Temporarily throttled after failure');
    advance(5_000);
    expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1]);
  });
});

describe('clears', () => {
  const april = { startDate: '2025-04-01', endDate: '2025-04-30' };

  it.each([
    ['clearDataCaches', { clearDataCache: 1, clearCache: 0 }],
    ['clearAllCaches', { clearDataCache: 0, clearCache: 1 }],
  ] as const)('%s empties the caches and throttles and clears the service', async (clear, serviceCalls) => {
    const { source, calls, control } = memorySource({ events: [], deals: [{ id: 1 }] });
    const layer = new DataLayer(source);
    await layer.preloadMonths(['2025-04']);
    await layer.api.getDealsByIds([1]);
    control.failEvents = new Error('down');
    await expect(layer.preloadMonths(['2025-05'])).rejects.toThrow('down');
    control.failEvents = null;

    layer.api[clear]();
    await layer.preloadMonths(['2025-04', '2025-05']);
    await layer.api.getDealsByIds([1]);
    expect(calls.events).toHaveLength(4);
    expect(calls.deals).toHaveLength(2);
    expect({ clearDataCache: calls.clearDataCache, clearCache: calls.clearCache }).toEqual(serviceCalls);
  });

  it('lets a load under way answer its callers, while later callers load afresh', async () => {
    const { source, calls, control } = memorySource({
      events: [event(1, '2025-04-03T10:00:00')],
      projects: [project(1)],
    });
    const held = gate();
    control.hold = held.promise;
    const layer = new DataLayer(source);
    const before = layer.getEventsByRange(april);
    layer.clearDataCaches();
    const after = layer.getEventsByRange(april);
    held.open();
    expect((await before).map((e) => e.id)).toEqual([1]);
    expect((await after).map((e) => e.id)).toEqual([1]);
    expect(calls.events).toHaveLength(2);
    await layer.getEventsByRange(april);
    expect(calls.events).toHaveLength(2);
  });
});

describe('ranges whose bounds are not dates', () => {
  // The date panel hands on a year of fewer than four digits, or a day that
  // does not exist, as typed.
  it.each([
    ['25-03-01', '2025-03-01', 'start'],
    ['2025-03-01', '25-03-01', 'end'],
    ['1500-02-30', '2025-03-31', 'start'],
    ['2025-03-01', '2025-04-31', 'end'],
    ['2025-13-01', null, 'start'],
    [null, '2025-3-1', 'end'],
    ['2025-03-01T00:00:00', null, 'start'],
  ])('refuses %s to %s, naming the %s date and asking nothing', async (startDate, endDate, bound) => {
    const { source, calls } = memorySource({ events: [event(1, '2025-03-10T10:00:00')], projects: [project(1)] });
    const layer = new DataLayer(source);
    const message = `Invalid date range: the ${bound} date is not a date`;
    await expect(layer.getEventsByRange({ startDate, endDate })).rejects.toThrow(message);
    await expect(layer.api.getEventsByRangeAndStatus({ startDate, endDate }, ['confirmed'])).rejects.toThrow(message);
    expect(calls.events).toEqual([]);
  });

  it.each([
    ['2024-02-29', '2024-02-29', [1]],
    ['', '2025-04-30', [3]],
    ['2025-03-01', '', [2, 3]],
  ])('takes %j to %j as before', async (startDate, endDate, ids) => {
    const { source } = memorySource({
      events: [event(1, '2024-02-29T10:00:00'), event(2, '2025-03-10T10:00:00'), event(3, '2025-04-02T10:00:00')],
      projects: [project(1)],
    });
    const events = await new DataLayer(source).getEventsByRange({ startDate, endDate });
    expect(events.map((e) => e.id)).toEqual(ids);
  });
});

describe('what a range keeps between calls', () => {
  const april = { startDate: '2025-04-01', endDate: '2025-04-30' };

  it('answers a month read again after five minutes with its new events', async () => {
    const events = [event(1, '2025-04-03T10:00:00')];
    const layer = new DataLayer(memorySource({ events, projects: [project(1)] }).source);
    expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1]);
    events.push(event(2, '2025-04-04T10:00:00'));
    advance(299_999);
    expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1]);
    advance(1);
    expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1, 2]);
  });

  it('reads local start times in the time zone of each call', async () => {
    switchTimeZone('UTC');
    const layer = new DataLayer(
      memorySource({
        events: [event(1, '2025-04-01T01:00:00'), event(2, '2025-04-30T20:00:00')],
        projects: [project(1)],
      }).source,
    );
    for (const zone of ['UTC', 'Pacific/Kiritimati', 'Pacific/Pago_Pago']) {
      switchTimeZone(zone);
      expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1, 2]);
    }
  });

  it('answers each range over the same months by its own days and statuses, and each caller its own list', async () => {
    const layer = new DataLayer(
      memorySource({
        events: [
          event(1, '2025-04-02T10:00:00'),
          event(2, '2025-04-12T10:00:00', { status: 'option' }),
          event(3, '2025-04-22T10:00:00'),
        ],
        projects: [project(1)],
      }).source,
    );
    const first = await layer.getEventsByRange({ startDate: '2025-04-01', endDate: '2025-04-15' });
    first.length = 0;
    expect((await layer.getEventsByRange({ startDate: '2025-04-01', endDate: '2025-04-15' })).map((e) => e.id)).toEqual(
      [1, 2],
    );
    expect((await layer.getEventsByRange({ startDate: '2025-04-10', endDate: '2025-04-30' })).map((e) => e.id)).toEqual(
      [2, 3],
    );
    expect((await layer.getEventsByRangeAndStatus(april, ['Option'])).map((e) => e.id)).toEqual([2]);
    expect((await layer.getEventsByRange(april)).map((e) => e.id)).toEqual([1, 2, 3]);
  });
});

describe('events with the month of each start', () => {
  // KEVRA compares start texts, so a start written with a zone offset can
  // arrive with a month other than its local one.
  function byStartText(events: EventRecord[]) {
    const { source } = memorySource({ events, projects: [project(1), project(2, true)] });
    return {
      ...source,
      getEvents: async (filters?: { start?: { value: string } }) =>
        events.filter((e) => typeof e.start === 'string' && e.start.slice(0, 7) === filters!.start!.value.slice(0, 7)),
    } as typeof source;
  }

  // Starts around the month edges of March to May 2025, local and with offsets,
  // with a few that cannot be read.
  function edgeEvents(count: number): EventRecord[] {
    let seed = 7;
    const next = (n: number) => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    const pad = (n: number) => String(n).padStart(2, '0');
    const zones = ['', 'Z', '+14:00', '-11:00', '+05:30', '-0930'];
    return Array.from({ length: count }, (_, i) => {
      const month = 3 + next(3);
      const day = [1, 1, 2, 15, 30, 31][next(6)];
      const start =
        i % 25 === 0
          ? (['not a date', '2025-04-31T10:00:00', 42, null][next(4)] as string)
          : `2025-${pad(month)}-${pad(day)}T${pad([0, 0, 1, 12, 22, 23][next(6)])}:${pad(next(60))}:00${zones[next(zones.length)]}`;
      return event(i + 1, start, { status: ['confirmed', 'Option'][next(2)], project: { id: 1 + next(2) } });
    });
  }

  const readable = (start: unknown) => (typeof start === 'string' ? monthKey(start) : null);

  it.each(TIME_ZONES)(
    'answers the events of the plain read with the month monthKey reads from each start, in %s',
    async (zone) => {
      switchTimeZone(zone);
      const layer = new DataLayer(byStartText(edgeEvents(400)));
      for (const [range, statuses] of [
        [null, null],
        [{ startDate: '2025-03-01', endDate: '2025-05-31' }, null],
        [{ startDate: '2025-04-01', endDate: null }, ['option']],
      ] as const) {
        const { events, monthKeys } = await layer.getEventsWithMonthKeys(range, statuses);
        expect(events).toEqual(await layer.getEventsByRangeAndStatus(range, statuses));
        expect(monthKeys).toEqual(events.map((e) => readable(e.start)));
      }
    },
  );

  it.each([
    ['UTC', '2025-03'],
    ['Europe/Berlin', '2025-04'],
    ['America/Los_Angeles', '2025-03'],
  ])('reads the month again in the time zone of each call: %s', async (zone, key) => {
    const layer = new DataLayer(byStartText([event(1, '2025-03-31T23:30:00Z')]));
    switchTimeZone('Pacific/Kiritimati');
    await layer.getEventsWithMonthKeys(null);
    switchTimeZone(zone);
    expect((await layer.getEventsWithMonthKeys(null)).monthKeys).toEqual([key]);
  });
});
