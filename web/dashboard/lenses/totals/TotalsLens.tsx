'use client';

import { useMemo } from 'react';
import { useDataLayer } from '@/data/DataLayerProvider';
import { useDataService } from '@/data/useDataService';
import { getMonthLabels } from '../../analytics/dateRanges';
import { TotalsFormatter, type FormattedTotals } from '../../analytics/TotalsFormatter';
import { TotalsService } from '../../analytics/TotalsService';
import type { LensFilters } from '../../analytics/lensFilters';
import { LensFrame } from '../../chrome/LensFrame';
import { useLensFilterState } from '../../chrome/useLensFilterState';
import type { LensViewProps } from '../../framework/types';
import { LENS_MAX_CACHE_AGE_HOURS, useLensData } from '../../framework/useLensData';
import { TotalsBody } from './TotalsBody';
import { totalsFilters } from './totalsFilters';

export function TotalsLens({
  className,
  instanceId = 'default',
  title,
  initialFilters,
  onTitleSubmit,
  onFiltersChange,
  onRemoveInstance,
}: LensViewProps) {
  // Keeps the data service bound to the user and the KEVRA owner while shown.
  useDataService();
  const dataLayer = useDataLayer();
  const filterState = useLensFilterState(initialFilters, onFiltersChange);
  const { startDate, endDate, statuses } = filterState;
  const filters = useMemo(() => totalsFilters(startDate, endDate, statuses), [startDate, endDate, statuses]);

  const lensData = useLensData<FormattedTotals>({
    lensId: `totals:${instanceId}`,
    fetchData: async (current?: LensFilters) =>
      TotalsFormatter.formatTotals(await new TotalsService(dataLayer).getTotals(current)),
    filters,
    maxCacheAge: LENS_MAX_CACHE_AGE_HOURS,
  });

  return (
    <LensFrame
      lensData={lensData}
      filterState={filterState}
      title={title || 'Totals'}
      onTitleSubmit={onTitleSubmit}
      onRemove={onRemoveInstance}
      defaultPeriodLabels={getMonthLabels(null, null)}
      className={className}
    >
      {(totals) => <TotalsBody totals={totals} />}
    </LensFrame>
  );
}
