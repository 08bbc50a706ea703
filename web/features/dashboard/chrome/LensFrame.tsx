'use client';

import type { ReactNode } from 'react';
import { cn } from '@/ui/cn';
import type { LensData } from '../framework/useLensData';
import { LensFooter } from './LensFooter';
import { LensHeader } from './LensHeader';
import { periodTexts } from './periodTexts';
import { ErrorState, LoadingState, NoDataState } from './states';
import type { LensFilterState } from './useLensFilterState';

export interface LensFrameProps<T> {
  lensData: LensData<T>;
  filterState: LensFilterState;
  title: string;
  onTitleSubmit?: (title: string) => void;
  onRemove?: () => void;
  defaultPeriodLabels: string[];
  contributedBy?: string;
  className?: string;
  // Extra classes for the loading, error and no-data boxes.
  stateClassName?: string;
  onFiltersOpen?: (open: boolean) => void;
  children: (data: T) => ReactNode;
}

function lensShownState<T>({
  data,
  loading,
  error,
}: Pick<LensData<T>, 'data' | 'loading' | 'error'>): 'loading' | 'error' | 'empty' | 'ready' {
  if (loading) return 'loading';
  if (error) return 'error';
  return data === null || data === undefined ? 'empty' : 'ready';
}

// What every lens view shows around its body. The header stays in every
// state, so a loading or failing lens keeps its name, its filters and its
// remove button, and the keyboard focus on one of them is not lost when the
// lens starts loading; only the body gives way to the state's box.
export function LensFrame<T>({
  lensData,
  filterState,
  title,
  onTitleSubmit,
  onRemove,
  defaultPeriodLabels,
  contributedBy,
  className,
  stateClassName,
  onFiltersOpen,
  children,
}: LensFrameProps<T>) {
  const { data, error, errorDetails, refresh, lastCachedAt } = lensData;
  const shown = lensShownState(lensData);

  return (
    // Positioned, so that what a lens hides for screen readers stays inside
    // it and inside the lens area's scrolling; focusable from script, where
    // the focus goes when the lens is added.
    <article
      aria-label={title}
      tabIndex={-1}
      data-lens-state={shown}
      className={cn('lens-container relative', className)}
    >
      <LensHeader
        title={title}
        editableTitle
        showFilters
        onTitleSubmit={onTitleSubmit}
        onRemove={onRemove}
        startDate={filterState.startDate}
        endDate={filterState.endDate}
        selectedStatuses={filterState.statuses}
        onDateRangeChange={filterState.setDateRange}
        onStatusChange={filterState.setStatuses}
        onFiltersOpen={onFiltersOpen}
      />
      {shown === 'loading' && <LoadingState className={stateClassName} />}
      {shown === 'error' && (
        <ErrorState className={stateClassName} message={error} details={errorDetails || undefined} onRetry={refresh} />
      )}
      {shown === 'empty' && <NoDataState className={stateClassName} />}
      {shown === 'ready' && (
        <>
          {children(data as T)}
          <LensFooter
            isCached={lastCachedAt !== null && lastCachedAt !== undefined}
            cachedAt={lastCachedAt ? lastCachedAt.toLocaleString() : ''}
            periodMonths={periodTexts(filterState.startDate, filterState.endDate, defaultPeriodLabels)}
            contributedBy={contributedBy}
          />
        </>
      )}
    </article>
  );
}
