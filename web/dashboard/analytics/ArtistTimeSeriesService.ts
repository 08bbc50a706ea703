import type { DataLayerApi } from '@/data/layer/DataLayer';
import { isNumber, readsAsNumber } from '@/data/layer/eventSelection';
import type { DealRecord, ProjectRecord } from '@/data/records';
import { monthKey, monthLabel, type MonthKey } from './dateRanges';
import { distinctRefIds, type LensFilters } from './lensFilters';
import { netRevenue } from './money';
import { readMonthScopedEvents, settleCoveredMonths } from './monthScopedEvents';

export interface ArtistSeries {
  projectId: number;
  name: string;
  values: number[];
  total: number;
}

export interface RankedArtist {
  id: number;
  name: string;
  total: number;
}

export interface ArtistTimeSeries {
  months: string[];
  labels: string[];
  series: ArtistSeries[];
  maxValue: number;
  projects: RankedArtist[];
  selectedTotal: number;
}

export type ArtistSeriesFilters = LensFilters & { topN?: number };

const DEFAULT_SERIES_COUNT = 5;

// A count below zero asks for no series rather than cutting from the end.
function seriesCount(topN: unknown): number {
  return isNumber(topN) ? Math.max(0, Math.floor(topN)) : DEFAULT_SERIES_COUNT;
}

function pinnedIds(includeProjectIds: unknown): Set<number> {
  const entries = Array.isArray(includeProjectIds) ? includeProjectIds : [];
  return new Set(entries.map(readsAsNumber).filter((id): id is number => id !== undefined));
}

// Monthly net revenue per artist (KEVRA project), counting every event: two
// events of one deal count the deal twice. Series go to the pinned artists,
// or else to the best earning ones.
export class ArtistTimeSeriesService {
  constructor(
    private readonly dataLayer: Pick<
      DataLayerApi,
      'getEventsByRange' | 'getEventsByRangeAndStatus' | 'getDealsByIds' | 'getProjectsByIds'
    >,
  ) {}

  async getTimeSeries(filters?: ArtistSeriesFilters | null): Promise<ArtistTimeSeries> {
    const count = seriesCount(filters?.topN);
    const { events, coveredMonths } = await readMonthScopedEvents(this.dataLayer, filters);
    const [deals, projects] = await Promise.all([
      this.dataLayer.getDealsByIds(distinctRefIds(events, 'deal')),
      this.dataLayer.getProjectsByIds(distinctRefIds(events, 'project')),
    ]);
    const dealsById = new Map<unknown, DealRecord>(deals.map((deal) => [deal.id, deal]));
    const projectsById = new Map<unknown, ProjectRecord>(projects.map((project) => [project.id, project]));

    const valuesByProject = new Map<number, Map<MonthKey, number>>();
    for (const event of events) {
      const projectId = event.project?.id;
      const dealId = event.deal?.id;
      if (!isNumber(projectId) || !isNumber(dealId)) continue;
      const deal = dealsById.get(dealId);
      if (!deal) continue;
      const key = monthKey(event.start);
      if (!key || (coveredMonths && !coveredMonths.includes(key))) continue;
      const byMonth = valuesByProject.get(projectId) ?? new Map<MonthKey, number>();
      valuesByProject.set(projectId, byMonth);
      byMonth.set(key, (byMonth.get(key) ?? 0) + netRevenue(deal));
    }

    const months = settleCoveredMonths(
      coveredMonths,
      [...valuesByProject.values()].flatMap((byMonth) => [...byMonth.keys()]),
    );
    const ranked = [...valuesByProject].map(([id, byMonth]) => {
      const title = projectsById.get(id)?.title;
      const values = months.map((key) => byMonth.get(key) ?? 0);
      return { id, name: title ? String(title) : `Project ${id}`, values, total: values.reduce((sum, v) => sum + v, 0) };
    });
    ranked.sort((a, b) => b.total - a.total);

    const pins = pinnedIds(filters?.includeProjectIds);
    const selected = pins.size > 0 ? ranked.filter((artist) => pins.has(artist.id)) : ranked.slice(0, count);
    const series = selected.map(({ id, name, values, total }) => ({ projectId: id, name, values, total }));
    const allValues = series.flatMap((entry) => entry.values);

    return {
      months,
      labels: months.map(monthLabel),
      series,
      maxValue: allValues.length > 0 ? allValues.reduce((max, v) => Math.max(max, v)) : 0,
      projects: ranked.map(({ id, name, total }) => ({ id, name, total })),
      selectedTotal: series.reduce((sum, entry) => sum + entry.total, 0),
    };
  }
}
