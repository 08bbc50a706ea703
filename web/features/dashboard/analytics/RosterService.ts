import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';
import { moneyValue } from './money';
import { readRefRecords, recordOf } from './refPositions';

export interface RosterItem {
  projectId: number;
  artist: string;
  revenue: number;
  dueToArtist: number;
}

export interface RosterSummary {
  items: RosterItem[];
}

interface Sum {
  revenue: number;
  dueToArtist: number;
}

// Net revenue and the artist's share per artist (KEVRA project), counting
// every event: two events of one deal count the deal twice.
export class RosterService {
  constructor(
    private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRangeAndStatus' | 'getDealsByIds' | 'getProjectsByIds'>,
  ) {}

  async getRoster(filters?: LensFilters | null): Promise<RosterSummary> {
    const events = await this.dataLayer.getEventsByRangeAndStatus(toDateRange(filters), toStatusList(filters), {
      refs: ['deal'],
    });
    const [deals, projects] = await Promise.all([
      readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids)),
      readRefRecords(events, 'project', (ids) => this.dataLayer.getProjectsByIds(ids)),
    ]);

    // By project position; `counted` keeps the order in which projects are first counted.
    const sums: (Sum | undefined)[] = new Array(projects.ids.length);
    const counted: number[] = [];
    events.forEach((_event, i) => {
      const project = projects.positions[i];
      const deal = recordOf(deals, i);
      if (project < 0 || !deal) return;
      const artistShare = moneyValue(deal.due_to_artist);
      let sum = sums[project];
      if (!sum) {
        sum = { revenue: 0, dueToArtist: 0 };
        sums[project] = sum;
        counted.push(project);
      }
      sum.revenue += artistShare + moneyValue(deal.due_to_booker);
      sum.dueToArtist += artistShare;
    });

    const items = counted.map((project) => {
      const projectId = projects.ids[project];
      const title = projects.records[project]?.title;
      return { projectId, artist: title ? String(title) : `Project ${projectId}`, ...sums[project]! };
    });
    items.sort((a, b) => b.revenue - a.revenue);
    return { items };
  }
}
