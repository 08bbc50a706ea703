'use client';

import { useMemo } from 'react';
import { AgencyCommissionService, type CommissionData } from '../../analytics/AgencyCommissionService';
import { CommissionFilters } from '../../analytics/CommissionFilters';
import { defineLens, type LensBodyProps } from '../shared/defineLens';
import { serviceWindowFilters } from '../shared/lensFilters';
import { toggleArtistPin, toggleCountryPin } from '../shared/pins';
import { CommissionBody } from './CommissionBody';
import { CommissionFilterBlocks } from './CommissionFilterBlocks';
import { useCommissionPicks, type CommissionPicks } from './useCommissionPicks';

function AgencyCommissionBody({ data, view: picks }: LensBodyProps<CommissionData, CommissionPicks>) {
  const { pinnedArtists, setPinnedArtists, pinnedCountries, setPinnedCountries } = picks;
  // Pins narrow the fetched details; they never fetch.
  const view = useMemo(
    () => CommissionFilters.filterCommissionData(data, pinnedArtists, pinnedCountries),
    [data, pinnedArtists, pinnedCountries],
  );
  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <CommissionFilterBlocks
        artists={view.allArtists}
        countries={view.allCountries}
        artistSearch={picks.artistSearch}
        countrySearch={picks.countrySearch}
        onArtistSearchChange={picks.setArtistSearch}
        onCountrySearchChange={picks.setCountrySearch}
        pinnedArtists={pinnedArtists}
        pinnedCountries={pinnedCountries}
        onToggleArtist={(projectId) => setPinnedArtists((current) => toggleArtistPin(current, projectId))}
        onToggleCountry={(country) => setPinnedCountries((current) => toggleCountryPin(current, country))}
        onClearArtists={() => setPinnedArtists([])}
        onClearCountries={() => setPinnedCountries([])}
      />
      <CommissionBody view={view} />
    </div>
  );
}

// Like the monthly chart: without dates the service takes its three months.
export const AgencyCommissionLens = defineLens<CommissionData, CommissionPicks>({
  cacheId: (instanceId) => `agency-commission:${instanceId}`,
  defaultTitle: 'Total Agency Commission Revenue',
  filters: serviceWindowFilters,
  load: (dataLayer, filters) => new AgencyCommissionService(dataLayer).getCommissionData(filters),
  Body: AgencyCommissionBody,
  useViewState: useCommissionPicks,
  periodLabels: (data) => data?.months.map((month) => month.label) ?? [],
  contributedBy: 'QUILLORA',
});
