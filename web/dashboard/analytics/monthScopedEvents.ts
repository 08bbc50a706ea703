import type { DataLayerApi } from '@/data/layer/DataLayer';
import type { EventRecord } from '@/data/records';
import { enumerateMonthKeys, getDefaultThreeMonthRange, type DateRange, type MonthKey } from './dateRanges';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';

export interface MonthScopedEvents {
  events: EventRecord[];
  // The months a result covers when the dates decide them; null with only
  // one bound, where the months of the counted events decide.
  coveredMonths: MonthKey[] | null;
}

// Events of a month-based lens: without dates the previous, current and next
// month; with both bounds every month they name.
export async function readMonthScopedEvents(
  dataLayer: Pick<DataLayerApi, 'getEventsByRange' | 'getEventsByRangeAndStatus'>,
  filters?: LensFilters | null,
): Promise<MonthScopedEvents> {
  let range: DateRange = toDateRange(filters);
  let coveredMonths: MonthKey[] | null = null;
  if (!range.startDate && !range.endDate) {
    const window = getDefaultThreeMonthRange();
    range = { startDate: window.startDate, endDate: window.endDate };
    coveredMonths = window.keys;
  } else if (range.startDate && range.endDate) {
    coveredMonths = enumerateMonthKeys(range.startDate, range.endDate);
  }

  const statuses = toStatusList(filters);
  const events =
    statuses.length > 0
      ? await dataLayer.getEventsByRangeAndStatus(range, statuses)
      : await dataLayer.getEventsByRange(range);
  return { events, coveredMonths };
}

// The covered months once counting is done; month keys sort chronologically as texts.
export function settleCoveredMonths(coveredMonths: MonthKey[] | null, countedMonths: Iterable<MonthKey>): MonthKey[] {
  return coveredMonths ?? [...new Set(countedMonths)].sort();
}
