import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { monthLabel, type MonthKey } from './dateRanges';
import type { LensFilters } from './lensFilters';
import { netRevenue } from './money';
import { countsMonth, readMonthScopedEventMonths, settleCoveredMonths } from './monthScopedEvents';
import { readRefRecords, recordOf } from './refPositions';

export interface MonthlyStatusRevenue {
  key: string;
  label: string;
  confirmed: number;
  option: number;
  interest: number;
  cancelled: number;
  total: number;
}

const STATUS_FIELDS = ['confirmed', 'option', 'interest', 'cancelled'] as const;
type StatusField = (typeof STATUS_FIELDS)[number];

function isStatusField(status: string): status is StatusField {
  return (STATUS_FIELDS as readonly string[]).includes(status);
}

function emptyMonth(key: MonthKey): MonthlyStatusRevenue {
  return { key, label: monthLabel(key), confirmed: 0, option: 0, interest: 0, cancelled: 0, total: 0 };
}

// Net revenue per month split by event status, counting every event; any
// other status counts only towards the month's total.
export class MonthlyStatusRevenueService {
  constructor(private readonly dataLayer: Pick<DataLayerApi, 'getEventsWithMonthKeys' | 'getDealsByIds'>) {}

  async getMonthlyNetRevenueByStatus(filters?: LensFilters | null): Promise<MonthlyStatusRevenue[]> {
    const { events, monthKeys, coveredMonths } = await readMonthScopedEventMonths(this.dataLayer, filters, {
      refs: ['deal'],
    });
    const deals = await readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids));
    const counts = countsMonth(coveredMonths);

    const months = new Map<MonthKey, MonthlyStatusRevenue>();
    events.forEach((event, i) => {
      const key = monthKeys[i];
      if (!counts(key)) return;
      // An event without a found deal still makes its month appear.
      const amount = netRevenue(recordOf(deals, i));
      let month = months.get(key);
      if (!month) {
        month = emptyMonth(key);
        months.set(key, month);
      }
      const status = typeof event.status === 'string' ? event.status.toLowerCase() : '';
      if (isStatusField(status)) month[status] += amount;
      month.total += amount;
    });

    return settleCoveredMonths(coveredMonths, months.keys()).map((key) => months.get(key) ?? emptyMonth(key));
  }
}
