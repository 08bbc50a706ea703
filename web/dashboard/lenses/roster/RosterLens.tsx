'use client';

import { useMemo, useState } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { useDataService } from '@/data/useDataService';
import { getMonthLabels } from '../../analytics/dateRanges';
import type { FormattedRoster } from '../../analytics/RosterFormatter';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { useStoredPins } from '../../framework/useStoredPins';
import { RosterBody } from './RosterBody';
import { fetchRoster, rosterLensFilters } from './rosterData';
import { MAX_PINNED_ROSTER, toggleRosterPin } from './rosterSelection';

export function RosterLens({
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
  // Keeps the data service bound to the user and the KEVRA owner while shown.
  useDataService();
  const dataLayer = useDataLayer();
  const filterState = useLensFilterState(initialFilters, onFiltersChange);
  // Pins only change what is shown: stored, never fetched for.
  const [pinned, setPinned] = useStoredPins('pinnedProjectIds', { initialState, onStateChange }, MAX_PINNED_ROSTER);
  const [search, setSearch] = useState('');
  const [filtersOpen, setFiltersOpen] = useState(false);

  const { startDate, endDate, statuses } = filterState;
  const filters = useMemo(() => rosterLensFilters({ startDate, endDate, statuses }), [startDate, endDate, statuses]);
  const lensData = useLensData<FormattedRoster>({
    lensId: `roster:${instanceId}`,
    fetchData: (current) => fetchRoster(dataLayer, current),
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Roster'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={getMonthLabels(null, null)}
      className={className}
      onFiltersOpen={setFiltersOpen}
    >
      {(roster) => (
        <RosterBody
          roster={roster}
          search={search}
          onSearchChange={setSearch}
          pinned={pinned}
          onTogglePin={(projectId) => setPinned((current) => toggleRosterPin(current, projectId))}
          onClearPins={() => setPinned([])}
          dimmed={filtersOpen}
        />
      )}
    </LensFrame>
  );
}
