'use client';

import { useEffect, useEffectEvent, useState } from 'react';
import type { LensViewProps } from '../../framework/types';
import { MAX_PINNED_ARTISTS, MAX_PINNED_COUNTRIES } from '../shared/pins';

// The pinned artists and countries, reported together, and the two searches.
export function useCommissionPicks({ initialState, onStateChange }: LensViewProps) {
  const [pinnedArtists, setPinnedArtists] = useState<readonly number[]>(() =>
    (initialState?.pinnedProjectIds ?? []).slice(0, MAX_PINNED_ARTISTS),
  );
  const [pinnedCountries, setPinnedCountries] = useState<readonly string[]>(() =>
    (initialState?.pinnedCountries ?? []).slice(0, MAX_PINNED_COUNTRIES),
  );
  const [artistSearch, setArtistSearch] = useState('');
  const [countrySearch, setCountrySearch] = useState('');

  const reportPins = useEffectEvent((artists: readonly number[], countries: readonly string[]) =>
    onStateChange?.({ pinnedProjectIds: [...artists], pinnedCountries: [...countries] }),
  );
  useEffect(() => reportPins(pinnedArtists, pinnedCountries), [pinnedArtists, pinnedCountries]);

  return {
    pinnedArtists,
    setPinnedArtists,
    pinnedCountries,
    setPinnedCountries,
    artistSearch,
    setArtistSearch,
    countrySearch,
    setCountrySearch,
  };
}
export type CommissionPicks = ReturnType<typeof useCommissionPicks>;
