'use client';

import type { CommissionArtist } from '../../analytics/AgencyCommissionService';
import { CommissionFilters } from '../../analytics/CommissionFilters';
import { ChipStrip, type Chip } from '../shared/ChipStrip';
import { SearchField } from '../shared/SearchField';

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
  const artistChips = CommissionFilters.sortArtists(
    CommissionFilters.filterArtists(props.artists, props.artistSearch),
  ).map((artist) => ({
    key: artist.projectId,
    label: artist.name,
    selected: props.pinnedArtists.includes(artist.projectId),
  }));
  const countryChips = CommissionFilters.sortCountries(
    CommissionFilters.filterCountries(props.countries, props.countrySearch),
  ).map((country) => ({ key: country, label: country, selected: props.pinnedCountries.includes(country) }));
  return (
    <div className="flex flex-col gap-4">
      <FilterBlock
        search={props.artistSearch}
        onSearchChange={props.onArtistSearchChange}
        chips={artistChips}
        onToggle={props.onToggleArtist}
        showClear={props.pinnedArtists.length > 0}
        onClear={props.onClearArtists}
        noun="artist"
        nounPlural="artists"
      />
      <FilterBlock
        search={props.countrySearch}
        onSearchChange={props.onCountrySearchChange}
        chips={countryChips}
        onToggle={props.onToggleCountry}
        showClear={props.pinnedCountries.length > 0}
        onClear={props.onClearCountries}
        noun="country"
        nounPlural="countries"
      />
    </div>
  );
}

// A search field over the chips it narrows.
function FilterBlock<K extends string | number>(props: {
  search: string;
  onSearchChange: (search: string) => void;
  chips: readonly Chip<K>[];
  onToggle: (key: K) => void;
  showClear: boolean;
  onClear: () => void;
  noun: string;
  nounPlural: string;
}) {
  return (
    <div className="flex flex-col gap-2">
      <SearchField
        value={props.search}
        onChange={props.onSearchChange}
        placeholder={`Search ${props.noun}`}
        clearLabel={`Clear ${props.noun} search`}
      />
      <ChipStrip
        chips={props.chips}
        onPress={props.onToggle}
        clearLabel={`Clear pinned ${props.nounPlural}`}
        showClear={props.showClear}
        onClear={props.onClear}
      />
    </div>
  );
}
