import type { DataLayerApi } from '@/data/layer/DataLayer';
import { isNumber } from '@/data/layer/eventSelection';
import type { DealRecord, ProjectRecord } from '@/data/records';
import { distinctRefIds, toDateRange, toStatusList, type LensFilters } from './lensFilters';
import { moneyValue } from './money';

export interface RosterItem {
  projectId: number;
  artist: string;
  revenue: number;
  dueToArtist: number;
}

export interface RosterSummary {
  items: RosterItem[];
}

// Net revenue and the artist's share per artist (KEVRA project), counting
// every event: two events of one deal count the deal twice.
export class RosterService {
  constructor(
    private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRangeAndStatus' | 'getDealsByIds' | 'getProjectsByIds'>,
  ) {}

  async getRoster(filters?: LensFilters | null): Promise<RosterSummary> {
    const events = await this.dataLayer.getEventsByRangeAndStatus(toDateRange(filters), toStatusList(filters));
    const [deals, projects] = await Promise.all([
      this.dataLayer.getDealsByIds(distinctRefIds(events, 'deal')),
      this.dataLayer.getProjectsByIds(distinctRefIds(events, 'project')),
    ]);
    const dealsById = new Map<unknown, DealRecord>(deals.map((deal) => [deal.id, deal]));
    const projectsById = new Map<unknown, ProjectRecord>(projects.map((project) => [project.id, project]));

    const sums = new Map<number, { revenue: number; dueToArtist: number }>();
    for (const event of events) {
      const projectId = event.project?.id;
      const dealId = event.deal?.id;
      if (!isNumber(projectId) || !isNumber(dealId)) continue;
      const deal = dealsById.get(dealId);
      if (!deal) continue;
      const artistShare = moneyValue(deal.due_to_artist);
      const sum = sums.get(projectId) ?? { revenue: 0, dueToArtist: 0 };
      sum.revenue += artistShare + moneyValue(deal.due_to_booker);
      sum.dueToArtist += artistShare;
      sums.set(projectId, sum);
    }

    const items = [...sums].map(([projectId, sum]) => {
      const title = projectsById.get(projectId)?.title;
      return { projectId, artist: title ? String(title) : `Project ${projectId}`, ...sum };
    });
    items.sort((a, b) => b.revenue - a.revenue);
    return { items };
  }
}
