import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { isNumber, readsAsNumber } from '@/lib/data/layer/eventSelection';
import { monthLabel, type MonthKey } from './dateRanges';
import type { LensFilters } from './lensFilters';
import { netRevenue } from './money';
import { countsMonth, readMonthScopedEventMonths, settleCoveredMonths } from './monthScopedEvents';
import { readRefRecords, recordOf } from './refPositions';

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
    private readonly dataLayer: Pick<DataLayerApi, 'getEventsWithMonthKeys' | 'getDealsByIds' | 'getProjectsByIds'>,
  ) {}

  async getTimeSeries(filters?: ArtistSeriesFilters | null): Promise<ArtistTimeSeries> {
    const count = seriesCount(filters?.topN);
    const { events, monthKeys, coveredMonths } = await readMonthScopedEventMonths(this.dataLayer, filters, {
      refs: ['deal'],
    });
    const [deals, projects] = await Promise.all([
      readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids)),
      readRefRecords(events, 'project', (ids) => this.dataLayer.getProjectsByIds(ids)),
    ]);
    const counts = countsMonth(coveredMonths);

    // By project position; `counted` keeps the order in which projects are first counted.
    const valuesAt: (Map<MonthKey, number> | undefined)[] = new Array(projects.ids.length);
    const counted: number[] = [];
    events.forEach((_event, i) => {
      const project = projects.positions[i];
      const deal = recordOf(deals, i);
      if (project < 0 || !deal) return;
      const key = monthKeys[i];
      if (!counts(key)) return;
      let byMonth = valuesAt[project];
      if (!byMonth) {
        byMonth = new Map();
        valuesAt[project] = byMonth;
        counted.push(project);
      }
      byMonth.set(key, (byMonth.get(key) ?? 0) + netRevenue(deal));
    });

    const months = settleCoveredMonths(
      coveredMonths,
      counted.flatMap((project) => [...valuesAt[project]!.keys()]),
    );
    const ranked = counted.map((project) => {
      const id = projects.ids[project];
      const byMonth = valuesAt[project]!;
      const title = projects.records[project]?.title;
      const values = months.map((key) => byMonth.get(key) ?? 0);
      return {
        id,
        name: title ? String(title) : `Project ${id}`,
        values,
        total: values.reduce((sum, v) => sum + v, 0),
      };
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
