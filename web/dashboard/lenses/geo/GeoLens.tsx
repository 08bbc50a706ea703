'use client';

import { useEffect, useMemo, useState } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { CountryGrossService, type CountryGrossSummary } from '../../analytics/CountryGrossService';
import { getMonthLabels } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { useStoredPins } from '../../framework/useStoredPins';
import { totalsFilters } from '../totals/totalsFilters';
import { MAX_PINNED_COUNTRIES, toggleCountryPin } from './countrySelection';
import { GeoBody } from './GeoBody';
import { GeoControls } from './GeoControls';
import { useContinentPresets } from './useContinentPresets';

export function GeoLens({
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
  const [pinned, setPinned] = useStoredPins('pinnedCountries', { initialState, onStateChange }, MAX_PINNED_COUNTRIES);
  const [search, setSearch] = useState('');
  const [preset, setPreset] = useState<string | null>(null);

  const { startDate, endDate, statuses } = filterState;
  // Like the totals: the set dates or the current month, statuses when chosen.
  const filters = useMemo(() => totalsFilters(startDate, endDate, statuses), [startDate, endDate, statuses]);
  const lensData = useLensData<CountryGrossSummary>({
    lensId: `geo:${instanceId}`,
    fetchData: async (current?: LensFilters) => {
      const { rows, noLocationGross, eventsCount } = await new CountryGrossService(dataLayer).getGrossByCountry(current);
      return { rows, noLocationGross, eventsCount };
    },
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  const { mapping, presets } = useContinentPresets(lensData.data?.rows);
  // A continent the new presets no longer offer would leave the search
  // disabled with no chip to release it.
  useEffect(() => {
    if (preset !== null && !presets.includes(preset)) setPreset(null);
  }, [preset, presets]);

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

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Geo'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={getMonthLabels(null, null)}
      className={className}
    >
      {(summary) => (
        <div className="flex flex-col gap-4 px-8 py-6">
          <GeoControls
            search={search}
            onSearchChange={setSearch}
            presets={presets}
            preset={preset}
            onChoosePreset={choosePreset}
            onClearPreset={() => setPreset(null)}
            pinnedCount={pinned.length}
            onClearPins={() => setPinned([])}
          />
          <GeoBody
            summary={summary}
            pinned={pinned}
            narrowing={{ search, preset, mapping }}
            onPressRow={pressRow}
            onUnpin={(country) => setPinned((current) => current.filter((name) => name !== country))}
          />
        </div>
      )}
    </LensFrame>
  );
}
