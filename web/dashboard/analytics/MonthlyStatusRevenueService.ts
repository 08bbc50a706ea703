import type { DataLayerApi } from '@/data/layer/DataLayer';
import { isNumber } from '@/data/layer/eventSelection';
import type { DealRecord } from '@/data/records';
import { monthKey, monthLabel, type MonthKey } from './dateRanges';
import { distinctRefIds, type LensFilters } from './lensFilters';
import { netRevenue } from './money';
import { readMonthScopedEvents, settleCoveredMonths } from './monthScopedEvents';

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
  constructor(
    private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRange' | 'getEventsByRangeAndStatus' | 'getDealsByIds'>,
  ) {}

  async getMonthlyNetRevenueByStatus(filters?: LensFilters | null): Promise<MonthlyStatusRevenue[]> {
    const { events, coveredMonths } = await readMonthScopedEvents(this.dataLayer, filters);
    const deals = await this.dataLayer.getDealsByIds(distinctRefIds(events, 'deal'));
    const dealsById = new Map<unknown, DealRecord>(deals.map((deal) => [deal.id, deal]));

    const months = new Map<MonthKey, MonthlyStatusRevenue>();
    for (const event of events) {
      const key = monthKey(event.start);
      if (!key || (coveredMonths && !coveredMonths.includes(key))) continue;
      // An event without a found deal still makes its month appear.
      const dealId = event.deal?.id;
      const amount = isNumber(dealId) ? netRevenue(dealsById.get(dealId)) : 0;
      const month = months.get(key) ?? emptyMonth(key);
      months.set(key, month);
      const status = typeof event.status === 'string' ? event.status.toLowerCase() : '';
      if (isStatusField(status)) month[status] += amount;
      month.total += amount;
    }

    return settleCoveredMonths(coveredMonths, months.keys()).map((key) => months.get(key) ?? emptyMonth(key));
  }
}
