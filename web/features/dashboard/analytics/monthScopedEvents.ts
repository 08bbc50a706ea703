import type { DataLayerApi, RefReads } from '@/lib/data/layer/DataLayer';
import type { EventRecord } from '@/lib/data/records';
import { enumerateMonthKeys, getDefaultThreeMonthRange, type DateRange, type MonthKey } from './dateRanges';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';

interface MonthScope {
  range: DateRange;
  statuses: string[];
  // The months a result covers when the dates decide them; null with only
  // one bound, where the months of the counted events decide.
  coveredMonths: MonthKey[] | null;
}

export interface MonthScopedEventMonths {
  events: EventRecord[];
  // The local month of each event's start; null when it cannot be read.
  monthKeys: (MonthKey | null)[];
  coveredMonths: MonthKey[] | null;
}

// What a month-based lens reads: without dates the previous, current and next
// month; with both bounds every month they name.
function monthScope(filters?: LensFilters | null): MonthScope {
  let range: DateRange = toDateRange(filters);
  let coveredMonths: MonthKey[] | null = null;
  if (!range.startDate && !range.endDate) {
    const window = getDefaultThreeMonthRange();
    range = { startDate: window.startDate, endDate: window.endDate };
    coveredMonths = window.keys;
  } else if (range.startDate && range.endDate) {
    coveredMonths = enumerateMonthKeys(range.startDate, range.endDate);
  }
  return { range, statuses: toStatusList(filters), coveredMonths };
}

// The events of a month-based lens, with the month of each start as the data
// layer read it with the events' month, rather than reading every start again;
// the references that the caller reads next are read alongside (see RefReads).
export async function readMonthScopedEventMonths(
  dataLayer: Pick<DataLayerApi, 'getEventsWithMonthKeys'>,
  filters: LensFilters | null | undefined,
  reads: RefReads,
): Promise<MonthScopedEventMonths> {
  const { range, statuses, coveredMonths } = monthScope(filters);
  const { events, monthKeys } = await dataLayer.getEventsWithMonthKeys(range, statuses, reads);
  return { events, monthKeys, coveredMonths };
}

// Whether an event's month counts: it must be read, and be one of the
// covered months when they are decided.
export function countsMonth(coveredMonths: readonly MonthKey[] | null): (key: MonthKey | null) => key is MonthKey {
  const covered = coveredMonths && new Set(coveredMonths);
  return (key): key is MonthKey => key !== null && (covered === null || covered.has(key));
}

// The covered months once counting is done; month keys sort chronologically as texts.
export function settleCoveredMonths(coveredMonths: MonthKey[] | null, countedMonths: Iterable<MonthKey>): MonthKey[] {
  return coveredMonths ?? [...new Set(countedMonths)].sort();
}
