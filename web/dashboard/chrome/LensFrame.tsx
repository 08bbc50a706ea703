'use client';

import type { ReactNode } from 'react';
import { cn } from '@/shared/ui/cn';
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
  // Classes for the loading, error and no-data boxes when they differ from the lens's own.
  stateClassName?: string;
  onFiltersOpen?: (open: boolean) => void;
  children: (data: T) => ReactNode;
}

// What every lens view shows around its body; a loading, failed or empty
// lens is replaced whole, header included.
export function LensFrame<T>({
  lensData,
  filterState,
  title,
  onTitleSubmit,
  onRemove,
  defaultPeriodLabels,
  contributedBy,
  className,
  stateClassName = className,
  onFiltersOpen,
  children,
}: LensFrameProps<T>) {
  const { data, loading, error, errorDetails, refresh, lastCachedAt } = lensData;

  if (loading) return <LoadingState className={stateClassName} />;
  if (error)
    return (
      <ErrorState className={stateClassName} message={error} details={errorDetails || undefined} onRetry={refresh} />
    );
  if (data === null || data === undefined) return <NoDataState className={stateClassName} />;

  return (
    <div className={cn('lens-container', className)}>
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
      {children(data)}
      <LensFooter
        isCached={lastCachedAt !== null && lastCachedAt !== undefined}
        cachedAt={lastCachedAt ? lastCachedAt.toLocaleString() : ''}
        periodMonths={periodTexts(filterState.startDate, filterState.endDate, defaultPeriodLabels)}
        contributedBy={contributedBy}
      />
    </div>
  );
}
