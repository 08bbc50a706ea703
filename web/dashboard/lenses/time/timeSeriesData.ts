import {
  ArtistTimeSeriesService,
  type ArtistSeries,
  type ArtistSeriesFilters,
  type ArtistTimeSeries,
} from '../../analytics/ArtistTimeSeriesService';
import { SERIES_COLORS } from '../../analytics/seriesColors';

export type ColouredArtistSeries = ArtistSeries & { color: string };
export type ColouredArtistTimeSeries = Omit<ArtistTimeSeries, 'series'> & { series: ColouredArtistSeries[] };

interface TimeFilterInput {
  startDate: string | null;
  endDate: string | null;
  statuses: string[];
}

// Dates only when one is set (the service falls back to its three-month
// window), statuses only when chosen, and the pins always.
export function timeLensFilters({ startDate, endDate, statuses }: TimeFilterInput, pinned: readonly number[]): ArtistSeriesFilters {
  return {
    ...(startDate || endDate ? { startDate, endDate } : {}),
    ...(statuses.length > 0 ? { statuses } : {}),
    includeProjectIds: [...pinned],
  };
}

const finiteValues = (values: readonly unknown[]) =>
  values.filter((value): value is number => typeof value === 'number' && Number.isFinite(value));

export function colourSeries(data: ArtistTimeSeries): ColouredArtistTimeSeries {
  const series = data.series.map((entry, index) => ({ ...entry, color: SERIES_COLORS[index % SERIES_COLORS.length] }));
  const maxValue = Math.max(0, ...series.flatMap((entry) => finiteValues(entry.values)));
  return { ...data, series, maxValue };
}

export async function fetchTimeSeries(
  dataLayer: ConstructorParameters<typeof ArtistTimeSeriesService>[0],
  filters?: ArtistSeriesFilters,
): Promise<ColouredArtistTimeSeries> {
  return colourSeries(await new ArtistTimeSeriesService(dataLayer).getTimeSeries(filters));
}
