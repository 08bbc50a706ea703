'use client';

import { formatCurrency } from '../../analytics/formatters';
import { ArtistSearchField } from '../shared/ArtistSearchField';
import type { LensBodyProps } from '../shared/defineLens';
import { LensHeadline } from '../shared/LensHeadline';
import { toggleArtistPin } from '../shared/pins';
import { ArtistChipStrip } from './ArtistChipStrip';
import { ArtistTrendChart } from './ArtistTrendChart';
import { SeriesLegend } from './SeriesLegend';
import type { ArtistPicks } from '../shared/useArtistPicks';
import type { ColouredArtistTimeSeries } from './timeSeriesData';

export function ArtistSeriesBody({ data, view }: LensBodyProps<ColouredArtistTimeSeries, ArtistPicks>) {
  const { pinned, setPinned, search, setSearch } = view;
  return (
    <div className="flex flex-col gap-4 px-8 py-6">
      <ArtistSearchField value={search} onChange={setSearch} />
      <ArtistChipStrip
        projects={data.projects}
        search={search}
        pinned={pinned}
        onToggle={(projectId) => setPinned((current) => toggleArtistPin(current, projectId))}
        onClearPins={() => setPinned([])}
      />
      <LensHeadline
        heading={`Net Revenue (Selected Artists) | ${data.series.length} ${data.series.length === 1 ? 'artist' : 'artists'}`}
        amount={formatCurrency(data.selectedTotal ?? 0)}
      />
      <SeriesLegend items={data.series.map(({ name, color }) => ({ name, color }))} />
      <ArtistTrendChart labels={data.labels} series={data.series} maxValue={data.maxValue} />
    </div>
  );
}
