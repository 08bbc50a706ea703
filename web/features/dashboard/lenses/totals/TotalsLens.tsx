'use client';

import { TotalsFormatter, type FormattedTotals } from '../../analytics/TotalsFormatter';
import { TotalsService } from '../../analytics/TotalsService';
import { defineLens } from '../shared/defineLens';
import { currentMonthFilters } from '../shared/lensFilters';
import { TotalsBody } from './TotalsBody';

export const TotalsLens = defineLens<FormattedTotals>({
  cacheId: (instanceId) => `totals:${instanceId}`,
  defaultTitle: 'Totals',
  filters: currentMonthFilters,
  load: async (dataLayer, filters) =>
    TotalsFormatter.formatTotals(await new TotalsService(dataLayer).getTotals(filters)),
  Body: ({ data }) => <TotalsBody totals={data} />,
  bindsDataService: true,
});
