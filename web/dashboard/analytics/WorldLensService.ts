import type { DataLayerApi } from '@/data/layer/DataLayer';
import { isNumber } from '@/data/layer/eventSelection';
import type { DealRecord, LocationRecord, ProjectRecord } from '@/data/records';
import { isActive } from './activeEvents';
import { eventRefIds } from './eventRefIds';
import { toDateRange, type LensFilters } from './lensFilters';
import { moneyValue } from './money';

export interface WorldEventLocation {
  id: number;
  title: LocationRecord['title'];
  city: LocationRecord['city'];
  country: LocationRecord['country'];
  latitude: number;
  longitude: number;
}

export interface WorldEvent {
  id: number;
  title: string;
  artist: string;
  projectId: number;
  revenue: number;
  status: string;
  location: WorldEventLocation;
  eventDate: string;
}

export interface WorldData {
  eventLocations: WorldEvent[];
}

export const WORLD_DATA_FAILURE = 'Failed to load world data';

const LEADING_DECIMAL = /^\s*[-+]?(?:\d+(?:\.\d*)?|\.\d+)/;

// A coordinate: a finite number as it is, else the leading decimal number of
// a text ("50.06N" reads 50.06); anything else places nothing.
export function readCoordinate(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const match = LEADING_DECIMAL.exec(value);
  return match ? Number(match[0]) : undefined;
}

function byId<T extends { id?: unknown }>(records: readonly T[]): Map<unknown, T> {
  const map = new Map<unknown, T>();
  for (const record of records) map.set(record.id, record);
  return map;
}

// The venues that can be placed, each read once however many events it holds.
function placesOf(locations: readonly LocationRecord[]): Map<unknown, WorldEventLocation> {
  const places = new Map<unknown, WorldEventLocation>();
  for (const location of locations) {
    const latitude = readCoordinate(location.latitude);
    const longitude = readCoordinate(location.longitude);
    if (latitude === undefined || longitude === undefined || !isNumber(location.id)) continue;
    const { id, title, city, country } = location;
    places.set(id, { id, title, city, country, latitude, longitude });
  }
  return places;
}

// The events of a range that can be placed on the globe: active, at a venue
// with coordinates, of an artist that is not archived. Every status shows.
export class WorldLensService {
  constructor(
    private readonly dataLayer: Pick<DataLayerApi, 'getEventsByRange' | 'getDealsByIds' | 'getProjectsByIds' | 'getLocationsByIds'>,
  ) {}

  async getWorldData(filters?: LensFilters | null): Promise<WorldData> {
    try {
      return await this.gather(filters);
    } catch (error) {
      // The data layer's own wording is not for the lens.
      console.error('Failed to load data for World lens:', error);
      throw new Error(WORLD_DATA_FAILURE);
    }
  }

  private async gather(filters?: LensFilters | null): Promise<WorldData> {
    const events = await this.dataLayer.getEventsByRange(toDateRange(filters));
    const ids = eventRefIds(events);
    const [deals, projects, locations] = await Promise.all([
      this.dataLayer.getDealsByIds(ids.deal),
      this.dataLayer.getProjectsByIds(ids.project),
      this.dataLayer.getLocationsByIds(ids.location),
    ]);
    const dealsById = byId<DealRecord>(deals);
    const liveProjects = byId<ProjectRecord>(projects.filter((project) => project.archived === false));
    const placesById = placesOf(locations);

    const eventLocations: WorldEvent[] = [];
    for (const event of events) {
      const projectId = event.project?.id;
      const project = isNumber(projectId) ? liveProjects.get(projectId) : undefined;
      if (!project || !isActive(event)) continue;
      const locationId = event.location?.id;
      const place = isNumber(locationId) ? placesById.get(locationId) : undefined;
      if (!place) continue;
      const dealId = event.deal?.id;
      const deal = isNumber(dealId) ? dealsById.get(dealId) : undefined;
      eventLocations.push({
        id: event.id as number,
        title: event.title ?? '',
        artist: project.title ? String(project.title) : 'Unknown Artist',
        projectId: projectId as number,
        revenue: deal ? moneyValue(deal.due_to_artist) : 0,
        status: typeof event.status === 'string' ? event.status : '',
        location: place,
        eventDate: event.start ?? '',
      });
    }
    return { eventLocations };
  }
}
