'use client';

import { useMemo, useState } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { useDataService } from '@/data/useDataService';
import { cn } from '@/shared/ui/cn';
import { getMonthLabels } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';
import { WorldDataFormatter, type FormattedWorldData } from '../../analytics/WorldDataFormatter';
import { WorldLensService } from '../../analytics/WorldLensService';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { useStoredPins } from '../../framework/useStoredPins';
import { totalsFilters } from '../totals/totalsFilters';
import { WorldBody } from './WorldBody';
import { toggleWorldPin } from './worldArtists';

// Every world lens shares one cache entry.
const WORLD_CACHE_ID = 'world';
const NO_STATUSES: string[] = [];
const ignoreStatuses = () => undefined;

export function WorldLens({
  className,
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
  // The globe shows every status: the lens keeps and reports no statuses.
  const filterState = useLensFilterState(
    initialFilters && { ...initialFilters, statuses: NO_STATUSES },
    onFiltersChange,
  );
  const [pinned, setPinned] = useStoredPins('pinnedProjectIds', { initialState, onStateChange });
  const [search, setSearch] = useState('');

  const { startDate, endDate } = filterState;
  const filters = useMemo(() => totalsFilters(startDate, endDate, NO_STATUSES), [startDate, endDate]);
  const lensData = useLensData<FormattedWorldData>({
    lensId: WORLD_CACHE_ID,
    fetchData: async (current?: LensFilters) => {
      const { eventLocations } = await new WorldLensService(dataLayer).getWorldData(current);
      return WorldDataFormatter.formatWorldData(eventLocations);
    },
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  return (
    <LensFrame
      lensData={lensData}
      filterState={{ ...filterState, statuses: NO_STATUSES, setStatuses: ignoreStatuses }}
      title={title || 'World'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={getMonthLabels(null, null)}
      // The whole row at every width: the grid has two columns below 80rem and three above.
      className={cn('col-span-full', className)}
      // A full-row square would be taller than the window: the boxes take the globe area's height.
      stateClassName={cn('col-span-full aspect-auto h-[700px]', className)}
    >
      {(data) => (
        <WorldBody
          data={data}
          search={search}
          onSearchChange={setSearch}
          pinned={pinned}
          onToggle={(projectId) => setPinned((current) => toggleWorldPin(current, projectId))}
        />
      )}
    </LensFrame>
  );
}
