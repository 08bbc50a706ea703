'use client';

import { useMemo } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { MonthlyStatusRevenueService } from '../../analytics/MonthlyStatusRevenueService';
import type { LensFilters } from '../../analytics/lensFilters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { DealTypesBody } from './DealTypesBody';
import { toDealTypesData, type DealTypesData } from './dealTypesChart';
import { dealTypesFilters } from './dealTypesFilters';

export function DealTypesLens({
  className,
  instanceId = 'default',
  title,
  initialFilters,
  onTitleSubmit,
  onFiltersChange,
  onRemoveInstance,
}: LensViewProps) {
  const dataLayer = useDataLayer();
  const filterState = useLensFilterState(initialFilters, onFiltersChange);
  const { startDate, endDate, statuses } = filterState;
  const filters = useMemo(() => dealTypesFilters(startDate, endDate, statuses), [startDate, endDate, statuses]);

  const lensData = useLensData<DealTypesData>({
    lensId: `dealtypes:${instanceId}`,
    fetchData: async (current?: LensFilters) =>
      toDealTypesData(await new MonthlyStatusRevenueService(dataLayer).getMonthlyNetRevenueByStatus(current)),
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Deal Types'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={lensData.data?.rows.map((row) => row.label) ?? []}
      className={className}
    >
      {(data) => <DealTypesBody data={data} />}
    </LensFrame>
  );
}
