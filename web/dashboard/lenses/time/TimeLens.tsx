'use client';

import { useEffect, useEffectEvent, useMemo, useState } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { getMonthLabels } from '../../analytics/dateRanges';
import { formatCurrency } from '../../analytics/formatters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { useStoredPins } from '../../framework/useStoredPins';
import { ArtistChipStrip } from './ArtistChipStrip';
import { ArtistSearchField } from './ArtistSearchField';
import { ArtistTrendChart } from './ArtistTrendChart';
import { MAX_PINNED_ARTISTS, toggleArtistPin } from './artistPins';
import { SeriesLegend } from './SeriesLegend';
import { fetchTimeSeries, timeLensFilters, type ColouredArtistTimeSeries } from './timeSeriesData';

export function TimeLens({
  className,
  instanceId = 'default',
  title,
  initialFilters,
  initialState,
  onTitleSubmit,
  onFiltersChange,
  onStateChange,
  onRemoveInstance,
}: LensViewProps) {
  const dataLayer = useDataLayer();
  const filterState = useLensFilterState(initialFilters, onFiltersChange);
  const [pinned, setPinned] = useStoredPins('pinnedProjectIds', { initialState, onStateChange }, MAX_PINNED_ARTISTS);
  const [search, setSearch] = useState('');

  const { startDate, endDate, statuses } = filterState;
  const filters = useMemo(
    () => timeLensFilters({ startDate, endDate, statuses }, pinned),
    [startDate, endDate, statuses, pinned],
  );
  const lensData = useLensData<ColouredArtistTimeSeries>({
    lensId: `time:${instanceId}`,
    fetchData: (current) => fetchTimeSeries(dataLayer, current),
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  // The pins select the series, so every change is fetched for past the
  // cache; identical reads in flight are shared by the data layer.
  const refreshForPins = useEffectEvent(() => lensData.refresh());
  useEffect(() => refreshForPins(), [pinned]);

  const labels = lensData.data?.labels ?? [];

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Time'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={labels.length > 0 ? labels : getMonthLabels(null, null)}
      className={className}
    >
      {(data) => (
        <div className="flex flex-col gap-4 px-8 py-6">
          <ArtistSearchField value={search} onChange={setSearch} />
          <ArtistChipStrip
            projects={data.projects}
            search={search}
            pinned={pinned}
            onToggle={(projectId) => setPinned((current) => toggleArtistPin(current, projectId))}
            onClearPins={() => setPinned([])}
          />
          <div className="flex flex-col gap-2">
            <div className="flex flex-col gap-1">
              <h3 className="font-anon text-xs text-zinc-400 uppercase">
                {`Net Revenue (Selected Artists) | ${data.series.length} ${data.series.length === 1 ? 'artist' : 'artists'}`}
              </h3>
              <p className="font-mono text-[8px] text-zinc-400 uppercase">Calculated as due to artist + due to booker</p>
            </div>
            <p className="amount-xl">{formatCurrency(data.selectedTotal ?? 0)}</p>
          </div>
          <SeriesLegend items={data.series.map(({ name, color }) => ({ name, color }))} />
          <ArtistTrendChart labels={data.labels} series={data.series} maxValue={data.maxValue} />
        </div>
      )}
    </LensFrame>
  );
}
