'use client';

import { ArtistTimeSeriesService } from '../../analytics/ArtistTimeSeriesService';
import { getMonthLabels } from '../../analytics/dateRanges';
import type { LensViewProps } from '../../framework/types';
import { defineLens } from '../shared/defineLens';
import { MAX_PINNED_ARTISTS } from '../shared/pins';
import { useArtistPicks, type ArtistPicks } from '../shared/useArtistPicks';
import { ArtistSeriesBody } from './ArtistSeriesBody';
import { colourSeries, timeLensFilters, type ColouredArtistTimeSeries } from './timeSeriesData';
import { useRefetchOnPins } from './useRefetchOnPins';

const useTimePicks = (props: LensViewProps) => useArtistPicks(props, MAX_PINNED_ARTISTS);

export const TimeLens = defineLens<ColouredArtistTimeSeries, ArtistPicks>({
  cacheId: (instanceId) => `time:${instanceId}`,
  defaultTitle: 'Time',
  filters: (chosen, { pinned }) => timeLensFilters(chosen, pinned),
  load: async (dataLayer, filters) => colourSeries(await new ArtistTimeSeriesService(dataLayer).getTimeSeries(filters)),
  Body: ArtistSeriesBody,
  useViewState: useTimePicks,
  useView: useRefetchOnPins,
  periodLabels: (data) => (data && data.labels.length > 0 ? data.labels : getMonthLabels(null, null)),
});
