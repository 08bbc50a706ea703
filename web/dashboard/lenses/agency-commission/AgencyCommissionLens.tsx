'use client';

import { useEffect, useEffectEvent, useMemo, useState } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { AgencyCommissionService, type CommissionData } from '../../analytics/AgencyCommissionService';
import { CommissionFilters } from '../../analytics/CommissionFilters';
import type { LensFilters } from '../../analytics/lensFilters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { dealTypesFilters } from '../deal-types/dealTypesFilters';
import { MAX_PINNED_COUNTRIES, toggleCountryPin } from '../geo/countrySelection';
import { MAX_PINNED_ARTISTS, toggleArtistPin } from '../time/artistPins';
import { CommissionBody } from './CommissionBody';
import { CommissionFilterBlocks } from './CommissionFilterBlocks';

const CONTRIBUTOR = 'QUILLORA';

export function AgencyCommissionLens({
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
  const [pinnedArtists, setPinnedArtists] = useState<readonly number[]>(() =>
    (initialState?.pinnedProjectIds ?? []).slice(0, MAX_PINNED_ARTISTS),
  );
  const [pinnedCountries, setPinnedCountries] = useState<readonly string[]>(() =>
    (initialState?.pinnedCountries ?? []).slice(0, MAX_PINNED_COUNTRIES),
  );
  const [artistSearch, setArtistSearch] = useState('');
  const [countrySearch, setCountrySearch] = useState('');

  const { startDate, endDate, statuses } = filterState;
  // Like the monthly chart: without dates the service takes its three months.
  const filters = useMemo(() => dealTypesFilters(startDate, endDate, statuses), [startDate, endDate, statuses]);
  const lensData = useLensData<CommissionData>({
    lensId: `agency-commission:${instanceId}`,
    fetchData: (current?: LensFilters) => new AgencyCommissionService(dataLayer).getCommissionData(current),
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  // Pins narrow the fetched details; they never fetch.
  const { data } = lensData;
  const view = useMemo(
    () => (data ? CommissionFilters.filterCommissionData(data, pinnedArtists, pinnedCountries) : null),
    [data, pinnedArtists, pinnedCountries],
  );

  const reportPins = useEffectEvent((artists: readonly number[], countries: readonly string[]) =>
    onStateChange?.({ pinnedProjectIds: [...artists], pinnedCountries: [...countries] }),
  );
  useEffect(() => reportPins(pinnedArtists, pinnedCountries), [pinnedArtists, pinnedCountries]);

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Total Agency Commission Revenue'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={data?.months.map((month) => month.label) ?? []}
      contributedBy={CONTRIBUTOR}
      className={className}
    >
      {() =>
        view && (
          <div className="flex flex-col gap-6 px-8 py-6">
            <CommissionFilterBlocks
              artists={view.allArtists}
              countries={view.allCountries}
              artistSearch={artistSearch}
              countrySearch={countrySearch}
              onArtistSearchChange={setArtistSearch}
              onCountrySearchChange={setCountrySearch}
              pinnedArtists={pinnedArtists}
              pinnedCountries={pinnedCountries}
              onToggleArtist={(projectId) => setPinnedArtists((current) => toggleArtistPin(current, projectId))}
              onToggleCountry={(country) => setPinnedCountries((current) => toggleCountryPin(current, country))}
              onClearArtists={() => setPinnedArtists([])}
              onClearCountries={() => setPinnedCountries([])}
            />
            <CommissionBody view={view} />
          </div>
        )
      }
    </LensFrame>
  );
}
