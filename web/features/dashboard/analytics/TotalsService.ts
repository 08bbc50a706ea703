import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import type { DealRecord } from '@/lib/data/records';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';
import { moneyValue } from './money';
import { answersInOrder, refPositions } from './refPositions';

export interface RevenueTotals {
  netRevenueTotal: number;
  dueToBookerTotal: number;
  dueToArtistTotal: number;
  eventsCount: number;
}

function firstOfEachId(deals: readonly DealRecord[]): DealRecord[] {
  const seen = new Set<unknown>();
  return deals.filter((deal) => {
    if (seen.has(deal.id)) return false;
    seen.add(deal.id);
    return true;
  });
}

// Money of the deals behind the events of a range and status filter, each deal once.
export class TotalsService {
  constructor(private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRangeAndStatus' | 'getDealsByIds'>) {}

  async getTotals(filters?: LensFilters | null): Promise<RevenueTotals> {
    const events = await this.dataLayer.getEventsByRangeAndStatus(toDateRange(filters), toStatusList(filters), {
      refs: ['deal'],
    });
    const dealIds = refPositions(events, 'deal').ids;
    const found = await this.dataLayer.getDealsByIds(dealIds);
    // Deals answered in the order asked are distinct already.
    const deals = answersInOrder(dealIds, found) ? found : firstOfEachId(found);

    const totals: RevenueTotals = {
      netRevenueTotal: 0,
      dueToBookerTotal: 0,
      dueToArtistTotal: 0,
      eventsCount: events.length,
    };
    for (const deal of deals) {
      const booker = moneyValue(deal.due_to_booker);
      const artist = moneyValue(deal.due_to_artist);
      totals.netRevenueTotal += artist + booker;
      totals.dueToBookerTotal += booker;
      totals.dueToArtistTotal += artist;
    }
    return totals;
  }
}
