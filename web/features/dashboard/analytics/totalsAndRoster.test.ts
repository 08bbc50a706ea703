import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DataLayer } from '@/lib/data/layer/DataLayer';
import type { DealRecord, EventRecord, ProjectRecord } from '@/lib/data/records';
import { memorySource } from '@/lib/data/test-support/memorySource';
import { RosterFormatter } from './RosterFormatter';
import { RosterService } from './RosterService';
import { TotalsFormatter } from './TotalsFormatter';
import { TotalsService } from './TotalsService';

const march = { startDate: '2025-03-01', endDate: '2025-03-31' };

const event = (id: number, project: number | null, deal: number | null, status = 'confirmed'): EventRecord => ({
  id,
  start: `2025-03-${String(id).padStart(2, '0')}T20:00:00`,
  status,
  project: project === null ? null : { id: project },
  deal: deal === null ? null : { id: deal },
});

function services(data: { events: EventRecord[]; deals: DealRecord[]; projects: ProjectRecord[] }) {
  const layer = new DataLayer(memorySource(data).source).api;
  return { totals: new TotalsService(layer), roster: new RosterService(layer) };
}

beforeEach(() => {
  vi.spyOn(console, 'debug').mockImplementation(() => undefined);
});

const projects: ProjectRecord[] = [
  { id: 1, title: 'Aurora', archived: false },
  { id: 2, title: '', archived: false },
  { id: 3, title: 'Cobalt', archived: false },
];

describe('TotalsService', () => {
  it('counts each deal once and every event of the range', async () => {
    const { totals } = services({
      events: [event(1, 1, 10), event(2, 1, 10), event(3, 3, null), event(4, 3, 11), event(5, 3, 99)],
      deals: [
        { id: 10, due_to_artist: 1000, due_to_booker: 500 },
        { id: 11, due_to_artist: '200.5' },
      ],
      projects,
    });
    const result = await totals.getTotals(march);
    expect(result).toEqual({
      netRevenueTotal: 1700.5,
      dueToBookerTotal: 500,
      dueToArtistTotal: 1200.5,
      eventsCount: 5,
    });
    expect(TotalsFormatter.formatTotals(result)).toEqual({
      formattedNetRevenueTotal: '€1,701',
      formattedDueToBookerTotal: '€500',
      formattedDueToArtistTotal: '€1,201',
      eventsCount: 5,
      numericNetRevenueTotal: 1700.5,
      numericDueToBookerTotal: 500,
      numericDueToArtistTotal: 1200.5,
    });
  });

  it('restricts to the statuses asked for', async () => {
    const { totals } = services({
      events: [event(1, 1, 10, 'Confirmed'), event(2, 1, 11, 'option')],
      deals: [
        { id: 10, due_to_artist: 100 },
        { id: 11, due_to_artist: 7 },
      ],
      projects,
    });
    expect(await totals.getTotals({ ...march, statuses: ['confirmed', ''] })).toMatchObject({
      netRevenueTotal: 100,
      eventsCount: 1,
    });
  });

  it('answers zeros for a range without events', async () => {
    const { totals, roster } = services({ events: [], deals: [], projects });
    const result = await totals.getTotals(march);
    expect(TotalsFormatter.formatTotals(result)).toMatchObject({
      formattedNetRevenueTotal: '€0',
      formattedDueToBookerTotal: '€0',
      formattedDueToArtistTotal: '€0',
      eventsCount: 0,
    });
    expect(await roster.getRoster(march)).toEqual({ items: [] });
  });
});

describe('RosterService', () => {
  it('credits each event to its artist, skipping events without a found deal, largest revenue first', async () => {
    const { roster } = services({
      events: [
        event(1, 3, 12),
        event(2, 1, 10),
        event(3, 1, 10),
        event(4, 2, 11),
        event(5, 3, null),
        event(6, 3, 99),
        event(7, null, 12),
      ],
      deals: [
        { id: 10, due_to_artist: 1000, due_to_booker: 500 },
        { id: 11, due_to_artist: 700 },
        { id: 12, due_to_artist: 300, due_to_booker: 400 },
      ],
      projects,
    });
    expect((await roster.getRoster(march)).items).toEqual([
      { projectId: 1, artist: 'Aurora', revenue: 3000, dueToArtist: 2000 },
      { projectId: 3, artist: 'Cobalt', revenue: 700, dueToArtist: 300 },
      { projectId: 2, artist: 'Project 2', revenue: 700, dueToArtist: 700 },
    ]);
  });
});

describe('RosterFormatter', () => {
  it.each([
    [2000, 1234, '61.7%'],
    [0, 0, '0.0%'],
    [-50, 10, '0.0%'],
    [1000, 1200, '120.0%'],
    [800, 98, '12.3%'],
    [Number.NaN, 10, '0.0%'],
  ])('revenue %d with %d due to the artist gives %s', (revenue, dueToArtist, pct) => {
    const [item] = RosterFormatter.formatRoster({ items: [{ projectId: 1, artist: 'A', revenue, dueToArtist }] }).items;
    expect(item.dueToArtistPct).toBe(pct);
  });
});
