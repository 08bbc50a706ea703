import { describe, expect, it } from 'vitest';
import type { DealRecord, EventRecord } from '@/lib/data/records';
import { answersInOrder, recordsAt, refPositions } from './refPositions';
import { RosterService } from './RosterService';
import { TotalsService } from './TotalsService';

describe('refPositions', () => {
  it('numbers the distinct numeric ids in order of first appearance', () => {
    const events: EventRecord[] = [
      { deal: { id: 7 } },
      { deal: null },
      { deal: { id: 3 } },
      { deal: { id: '8' } },
      { deal: { id: 7 } },
      { deal: { id: -0 } },
      { deal: { id: 0 } },
    ];
    const { ids, positions } = refPositions(events, 'deal');
    expect(ids).toEqual([7, 3, 0]);
    expect(Object.is(ids[2], 0)).toBe(true);
    expect([...positions]).toEqual([0, -1, 1, -1, 0, 2, 2]);
  });

  // What numbering means, written plainly: first appearance decides, by SameValueZero.
  function numbered(refIds: unknown[]): { ids: number[]; positions: number[] } {
    const ids: number[] = [];
    const positions = refIds.map((id) => {
      if (typeof id !== 'number' || !Number.isFinite(id)) return -1;
      const at = ids.findIndex((known) => known === id);
      if (at >= 0) return at;
      ids.push(id === 0 ? 0 : id);
      return ids.length - 1;
    });
    return { ids, positions };
  }

  let seed = 11;
  const random = (n: number) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const odd = [null, '5', Number.NaN, Infinity, -0, 0];

  it.each([
    ['close ids', () => 1000 + random(300)],
    ['ids far apart', () => random(50) * 1e9],
    ['negative ids', () => -random(200)],
    ['fractional ids', () => random(40) / 4],
    ['mixed with ids that are no number', () => (random(5) === 0 ? odd[random(odd.length)] : random(100))],
  ])('numbers %s as first appearance decides', (_name, nextId) => {
    const refIds = Array.from({ length: 500 }, nextId);
    const events: EventRecord[] = refIds.map((id, i) => (i % 50 === 7 ? { deal: null } : { deal: { id } }));
    const expected = numbered(events.map((event) => event.deal?.id));
    const { ids, positions } = refPositions(events, 'deal');
    expect(ids).toEqual(expected.ids);
    expect([...positions]).toEqual(expected.positions);
  });

  it('leaves the events that are not counted without a reference', () => {
    const events: EventRecord[] = [5, 6, 5, 7].map((id, i) => ({ active: i !== 1 && i !== 3, location: { id } }));
    const { ids, positions } = refPositions(events, 'location', (event) => event.active === true);
    expect(ids).toEqual([5]);
    expect([...positions]).toEqual([0, -1, 0, -1]);
  });
});

describe('matching found records to the ids asked', () => {
  const r = (id: unknown, tag = '') => ({ id, tag });

  it.each([
    ['one per id, in order', [1, 2, 3], [r(1), r(2), r(3)], true, [r(1), r(2), r(3)]],
    ['one per id, swapped', [1, 2], [r(2), r(1)], false, [r(1), r(2)]],
    ['in order with gaps', [1, 2, 3, 4], [r(2), r(4)], true, [undefined, r(2), undefined, r(4)]],
    ['none found', [1, 2], [], true, [undefined, undefined]],
    ['out of order', [1, 2, 3], [r(3), r(1)], false, [r(1), undefined, r(3)]],
    ['an id twice: the last wins', [1, 2], [r(1, 'a'), r(1, 'b')], false, [r(1, 'b'), undefined]],
    ['an id not asked', [1, 2], [r(1), r(9)], false, [r(1), undefined]],
  ])('%s', (_name, ids, records, inOrder, at) => {
    expect(answersInOrder(ids, records)).toBe(inOrder);
    expect(recordsAt(ids, records)).toEqual(at);
  });
});

describe('totals and roster over a data layer that answers in another order', () => {
  const events: EventRecord[] = [
    { id: 1, project: { id: 1 }, deal: { id: 10 } },
    { id: 2, project: { id: 2 }, deal: { id: 11 } },
    { id: 3, project: { id: 1 }, deal: { id: 10 } },
  ];
  const deals: DealRecord[] = [
    { id: 11, due_to_artist: 70 },
    { id: 10, due_to_artist: 100, due_to_booker: 50 },
    { id: 10, due_to_artist: 999 },
  ];
  const layer = {
    getEventsByRangeAndStatus: async () => events,
    getDealsByIds: async () => deals,
    getProjectsByIds: async () => [
      { id: 2, title: 'Beryl' },
      { id: 1, title: 'Aurora' },
    ],
  };

  it('counts each deal once, the first of each id', async () => {
    expect(await new TotalsService(layer).getTotals()).toEqual({
      netRevenueTotal: 220,
      dueToBookerTotal: 50,
      dueToArtistTotal: 170,
      eventsCount: 3,
    });
  });

  it('credits each event with the last deal of its id', async () => {
    expect((await new RosterService(layer).getRoster()).items).toEqual([
      { projectId: 1, artist: 'Aurora', revenue: 1998, dueToArtist: 1998 },
      { projectId: 2, artist: 'Beryl', revenue: 70, dueToArtist: 70 },
    ]);
  });
});
