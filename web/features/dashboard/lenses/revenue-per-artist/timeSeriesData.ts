import type { ArtistSeries, ArtistSeriesFilters, ArtistTimeSeries } from '../../analytics/ArtistTimeSeriesService';
import { SERIES_COLORS } from '../../analytics/seriesColors';
import type { ChosenFilters } from '../../chrome/useLensFilterState';
import { serviceWindowFilters } from '../shared/lensFilters';

export type ColouredArtistSeries = ArtistSeries & { color: string };
export type ColouredArtistTimeSeries = Omit<ArtistTimeSeries, 'series'> & { series: ColouredArtistSeries[] };

// The pins select the series, so they always ride along.
export function timeLensFilters(chosen: ChosenFilters, pinned: readonly number[]): ArtistSeriesFilters {
  return { ...serviceWindowFilters(chosen), includeProjectIds: [...pinned] };
}

const finiteValues = (values: readonly unknown[]) =>
  values.filter((value): value is number => typeof value === 'number' && Number.isFinite(value));

export function colourSeries(data: ArtistTimeSeries): ColouredArtistTimeSeries {
  const series = data.series.map((entry, index) => ({ ...entry, color: SERIES_COLORS[index % SERIES_COLORS.length] }));
  const maxValue = Math.max(0, ...series.flatMap((entry) => finiteValues(entry.values)));
  return { ...data, series, maxValue };
}
