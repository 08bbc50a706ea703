'use client';

import { MonthlyStatusRevenueService } from '../../analytics/MonthlyStatusRevenueService';
import { defineLens } from '../shared/defineLens';
import { serviceWindowFilters } from '../shared/lensFilters';
import { DealTypesBody } from './DealTypesBody';
import { toDealTypesData, type DealTypesData } from './dealTypesChart';

export const DealTypesLens = defineLens<DealTypesData>({
  cacheId: (instanceId) => `dealtypes:${instanceId}`,
  defaultTitle: 'Deal Types',
  filters: serviceWindowFilters,
  load: async (dataLayer, filters) =>
    toDealTypesData(await new MonthlyStatusRevenueService(dataLayer).getMonthlyNetRevenueByStatus(filters)),
  Body: DealTypesBody,
  periodLabels: (data) => data?.rows.map((row) => row.label) ?? [],
});
