import type { DataLayerApi } from '@/data/layer/DataLayer';
import { distinctRefIds, toDateRange, toStatusList, type LensFilters } from './lensFilters';
import { moneyValue } from './money';

export interface RevenueTotals {
  netRevenueTotal: number;
  dueToBookerTotal: number;
  dueToArtistTotal: number;
  eventsCount: number;
}

// Money of the deals behind the events of a range and status filter, each deal once.
export class TotalsService {
  constructor(private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRangeAndStatus' | 'getDealsByIds'>) {}

  async getTotals(filters?: LensFilters | null): Promise<RevenueTotals> {
    const events = await this.dataLayer.getEventsByRangeAndStatus(toDateRange(filters), toStatusList(filters));
    const deals = await this.dataLayer.getDealsByIds(distinctRefIds(events, 'deal'));

    const totals: RevenueTotals = { netRevenueTotal: 0, dueToBookerTotal: 0, dueToArtistTotal: 0, eventsCount: events.length };
    const counted = new Set<unknown>();
    for (const deal of deals) {
      if (counted.has(deal.id)) continue;
      counted.add(deal.id);
      const booker = moneyValue(deal.due_to_booker);
      const artist = moneyValue(deal.due_to_artist);
      totals.netRevenueTotal += artist + booker;
      totals.dueToBookerTotal += booker;
      totals.dueToArtistTotal += artist;
    }
    return totals;
  }
}
