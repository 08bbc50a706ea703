'use client';

import { useMemo, useState, type ComponentType, type ReactElement } from 'react';
import { useDataLayer } from '@/lib/data/DataLayerProvider';
import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { useDataService } from '@/lib/data/useDataService';
import { cn } from '@/ui/cn';
import { getMonthLabels } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState, type ChosenFilters, type LensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData, type LensData } from '../../framework/useLensData';

export interface LensBodyProps<T, V> {
  data: T;
  // What the lens keeps beside its data (pins, search texts), from `useView`.
  view: V;
  // Whether one of the header's filter panels is open.
  filtersOpen: boolean;
}

// One lens: what it fetches and how it shows it. The shell around it keeps
// the filters, runs the data hook and draws the frame, the header, the footer
// and the loading, error and no-data states.
export interface LensDefinition<T, S, V> {
  cacheId: (instanceId: string) => string;
  defaultTitle: string;
  filters: (chosen: ChosenFilters, state: S) => LensFilters | undefined;
  load: (dataLayer: DataLayerApi, filters?: LensFilters) => Promise<T>;
  Body: ComponentType<LensBodyProps<T, V>>;
  // State the filters may depend on, kept while the lens is mounted (also
  // while it loads, when the body is not shown).
  useViewState?: (props: LensViewProps) => S;
  // What the body gets besides the data, worked out from that state and the
  // data hook; the state itself when absent.
  useView?: (state: S, lens: LensData<T>) => V;
  // Period texts of the footer when no date is set: the current month when absent.
  periodLabels?: (data: T | null) => string[];
  contributedBy?: string;
  // Keeps the data service bound to the user and the KEVRA owner while shown.
  bindsDataService?: boolean;
  // The lens shows every status: it keeps and reports none.
  ignoresStatuses?: boolean;
  className?: string;
  // Extra classes for the loading, error and no-data boxes.
  stateClassName?: string;
}

const NO_STATUSES: string[] = [];
const ignoreStatuses = () => undefined;
const noBinding = () => undefined;
const currentMonthLabels = () => getMonthLabels(null, null);

function withoutStatuses(filterState: LensFilterState): LensFilterState {
  return { ...filterState, statuses: NO_STATUSES, setStatuses: ignoreStatuses };
}

export function defineLens<T, S = undefined, V = S>(
  definition: LensDefinition<T, S, V>,
): (props: LensViewProps) => ReactElement {
  const {
    cacheId,
    defaultTitle,
    load,
    Body,
    periodLabels = currentMonthLabels,
    contributedBy,
    ignoresStatuses = false,
  } = definition;
  // Chosen once per lens, so that every render of it calls the same hooks.
  const useViewState = definition.useViewState ?? ((() => undefined) as unknown as (props: LensViewProps) => S);
  const useView = definition.useView ?? ((state: S) => state as unknown as V);
  const useBinding = definition.bindsDataService ? useDataService : noBinding;

  function Lens(props: LensViewProps) {
    const {
      className,
      instanceId = 'default',
      title,
      initialFilters,
      onTitleSubmit,
      onFiltersChange,
      onRemoveInstance,
    } = props;
    useBinding();
    const dataLayer = useDataLayer();
    const keptFilters = useLensFilterState(
      ignoresStatuses && initialFilters ? { ...initialFilters, statuses: NO_STATUSES } : initialFilters,
      onFiltersChange,
    );
    const filterState = ignoresStatuses ? withoutStatuses(keptFilters) : keptFilters;
    const [filtersOpen, setFiltersOpen] = useState(false);
    const state = useViewState(props);

    const { startDate, endDate, statuses } = filterState;
    const filters = useMemo(
      () => definition.filters({ startDate, endDate, statuses }, state),
      [startDate, endDate, statuses, state],
    );
    const lensData = useLensData<T>({
      lensId: cacheId(instanceId),
      fetchData: (current?: LensFilters) => load(dataLayer, current),
      filters,
      maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
    });
    const view = useView(state, lensData);

    return (
      <LensFrame
        lensData={lensData}
        filterState={filterState}
        title={title || defaultTitle}
        onTitleSubmit={onTitleSubmit}
        onRemove={onRemoveInstance}
        defaultPeriodLabels={periodLabels(lensData.data)}
        contributedBy={contributedBy}
        className={cn(definition.className, className)}
        stateClassName={definition.stateClassName}
        onFiltersOpen={setFiltersOpen}
      >
        {(data) => <Body data={data} view={view} filtersOpen={filtersOpen} />}
      </LensFrame>
    );
  }
  return Lens;
}
