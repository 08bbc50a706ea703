'use client';

import { useEffect, useState } from 'react';
import type { CountryGrossSummary } from '../../analytics/CountryGrossService';
import type { LensViewProps } from '../../framework/types';
import type { LensData } from '../../framework/useLensData';
import { useStoredPins } from '../../framework/useStoredPins';
import { MAX_PINNED_COUNTRIES, toggleCountryPin } from '../shared/pins';
import { useContinentPresets, type ContinentPresets } from './useContinentPresets';

// The pinned countries, the search and the chosen continent, kept while the lens refetches.
export function useCountryPicks({ initialState, onStateChange }: LensViewProps) {
  const [pinned, setPinned] = useStoredPins('pinnedCountries', { initialState, onStateChange }, MAX_PINNED_COUNTRIES);
  const [search, setSearch] = useState('');
  const [preset, setPreset] = useState<string | null>(null);

  const choosePreset = (continent: string) => {
    setPreset(continent);
    setSearch('');
    setPinned([]);
  };
  // Pressing a ranked row always returns to the plain list, even when a pin is refused.
  const pressRow = (country: string) => {
    setPinned((current) => toggleCountryPin(current, country));
    setSearch('');
    setPreset(null);
  };
  const unpin = (country: string) => setPinned((current) => current.filter((name) => name !== country));

  return { pinned, setPinned, search, setSearch, preset, setPreset, choosePreset, pressRow, unpin };
}
export type CountryPicks = ReturnType<typeof useCountryPicks>;
export type GeoView = CountryPicks & ContinentPresets;

// The continent presets follow the fetched countries.
export function useGeoView(picks: CountryPicks, { data }: LensData<CountryGrossSummary>): GeoView {
  const { mapping, presets } = useContinentPresets(data?.rows);
  const { preset, setPreset } = picks;
  // A continent the new presets no longer offer would leave the search
  // disabled with no chip to release it.
  useEffect(() => {
    if (preset !== null && !presets.includes(preset)) setPreset(null);
  }, [preset, presets, setPreset]);
  return { ...picks, mapping, presets };
}
