'use client';

import { CountryGrossService, type CountryGrossSummary } from '../../analytics/CountryGrossService';
import { defineLens, type LensBodyProps } from '../shared/defineLens';
import { currentMonthFilters } from '../shared/lensFilters';
import { GeoBody } from './GeoBody';
import { GeoControls } from './GeoControls';
import { useCountryPicks, useGeoView, type CountryPicks, type GeoView } from './useCountryPicks';

function GeoLensBody({ data, view }: LensBodyProps<CountryGrossSummary, GeoView>) {
  const { search, setSearch, presets, preset, mapping, pinned, setPinned } = view;
  return (
    <div className="flex flex-col gap-4 px-8 py-6">
      <GeoControls
        search={search}
        onSearchChange={setSearch}
        presets={presets}
        preset={preset}
        onChoosePreset={view.choosePreset}
        onClearPreset={() => view.setPreset(null)}
        pinnedCount={pinned.length}
        onClearPins={() => setPinned([])}
      />
      <GeoBody
        summary={data}
        pinned={pinned}
        narrowing={{ search, preset, mapping }}
        onPressRow={view.pressRow}
        onUnpin={view.unpin}
      />
    </div>
  );
}

// Like the totals: the set dates or the current month, statuses when chosen.
export const GeoLens = defineLens<CountryGrossSummary, CountryPicks, GeoView>({
  cacheId: (instanceId) => `geo:${instanceId}`,
  defaultTitle: 'Geo',
  filters: currentMonthFilters,
  load: async (dataLayer, filters) => {
    const { rows, noLocationGross, eventsCount } = await new CountryGrossService(dataLayer).getGrossByCountry(filters);
    return { rows, noLocationGross, eventsCount };
  },
  Body: GeoLensBody,
  useViewState: useCountryPicks,
  useView: useGeoView,
});
