'use client';

import type { CommissionArtist } from '../../analytics/AgencyCommissionService';
import { CommissionFilters } from '../../analytics/CommissionFilters';
import { ChipStrip } from '../ChipStrip';
import { SearchField } from '../SearchField';

interface CommissionFilterBlocksProps {
  artists: readonly CommissionArtist[];
  countries: readonly string[];
  artistSearch: string;
  countrySearch: string;
  onArtistSearchChange: (search: string) => void;
  onCountrySearchChange: (search: string) => void;
  pinnedArtists: readonly number[];
  pinnedCountries: readonly string[];
  onToggleArtist: (projectId: number) => void;
  onToggleCountry: (country: string) => void;
  onClearArtists: () => void;
  onClearCountries: () => void;
}

export function CommissionFilterBlocks(props: CommissionFilterBlocksProps) {
  const artistChips = CommissionFilters.sortArtists(CommissionFilters.filterArtists(props.artists, props.artistSearch)).map(
    (artist) => ({ key: artist.projectId, label: artist.name, selected: props.pinnedArtists.includes(artist.projectId) }),
  );
  const countryChips = CommissionFilters.sortCountries(CommissionFilters.filterCountries(props.countries, props.countrySearch)).map(
    (country) => ({ key: country, label: country, selected: props.pinnedCountries.includes(country) }),
  );
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2">
        <SearchField
          value={props.artistSearch}
          onChange={props.onArtistSearchChange}
          placeholder="Search artist"
          clearLabel="Clear artist search"
        />
        <ChipStrip
          chips={artistChips}
          onPress={props.onToggleArtist}
          clearLabel="Clear pinned artists"
          showClear={props.pinnedArtists.length > 0}
          onClear={props.onClearArtists}
        />
      </div>
      <div className="flex flex-col gap-2">
        <SearchField
          value={props.countrySearch}
          onChange={props.onCountrySearchChange}
          placeholder="Search country"
          clearLabel="Clear country search"
        />
        <ChipStrip
          chips={countryChips}
          onPress={props.onToggleCountry}
          clearLabel="Clear pinned countries"
          showClear={props.pinnedCountries.length > 0}
          onClear={props.onClearCountries}
        />
      </div>
    </div>
  );
}
