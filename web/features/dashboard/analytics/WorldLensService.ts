import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { AppError } from '@/lib/errors/AppError';
import { isNumber } from '@/lib/data/layer/eventSelection';
import type { DealRecord, EventRecord, LocationRecord, ProjectRecord } from '@/lib/data/records';
import { isActive } from './activeEvents';
import { toDateRange, type LensFilters } from './lensFilters';
import { moneyValue } from './money';
import { readRefRecords, recordOf } from './refPositions';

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

// The venues that can be placed, each read once however many events it holds.
function placesOf(locations: readonly LocationRecord[]): WorldEventLocation[] {
  const places: WorldEventLocation[] = [];
  for (const location of locations) {
    const latitude = readCoordinate(location.latitude);
    const longitude = readCoordinate(location.longitude);
    if (latitude === undefined || longitude === undefined || !isNumber(location.id)) continue;
    const { id, title, city, country } = location;
    places.push({ id, title, city, country, latitude, longitude });
  }
  return places;
}

// Built by a constructor, not an object literal, for the reason given with
// the formatter's display records: V8 pretenures a literal whose objects
// survive, and a year of them built in the old generation is slow.
// eslint-disable-next-line @typescript-eslint/no-empty-object-type, @typescript-eslint/no-unsafe-declaration-merging -- the class takes the record's fields from this interface, and its constructor sets every one of them
interface WorldEventRecord extends WorldEvent {}
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging -- see the interface above
class WorldEventRecord {
  constructor(event: EventRecord, project: ProjectRecord, place: WorldEventLocation, deal: DealRecord | undefined) {
    this.id = event.id as number;
    this.title = event.title ?? '';
    this.artist = project.title ? String(project.title) : 'Unknown Artist';
    this.projectId = event.project!.id as number;
    this.revenue = deal ? moneyValue(deal.due_to_artist) : 0;
    this.status = typeof event.status === 'string' ? event.status : '';
    this.location = place;
    this.eventDate = event.start ?? '';
  }
}

// The events of a range that can be placed on the globe: active, at a venue
// with coordinates, of an artist that is not archived. Every status shows.
export class WorldLensService {
  constructor(
    private readonly dataLayer: Pick<
      DataLayerApi,
      'getEventsByRange' | 'getDealsByIds' | 'getProjectsByIds' | 'getLocationsByIds'
    >,
  ) {}

  async getWorldData(filters?: LensFilters | null): Promise<WorldData> {
    try {
      return await this.gather(filters);
    } catch (error) {
      // The data layer's own wording is not for the lens.
      console.error('Failed to load data for World lens:', error);
      throw new AppError(error instanceof AppError ? error.kind : 'service', WORLD_DATA_FAILURE, { cause: error });
    }
  }

  private async gather(filters?: LensFilters | null): Promise<WorldData> {
    const events = await this.dataLayer.getEventsByRange(toDateRange(filters), { refs: ['deal', 'location'] });
    const [deals, liveProjects, places] = await Promise.all([
      readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids)),
      readRefRecords(events, 'project', async (ids) =>
        (await this.dataLayer.getProjectsByIds(ids)).filter((project) => project.archived === false),
      ),
      readRefRecords(events, 'location', async (ids) => placesOf(await this.dataLayer.getLocationsByIds(ids))),
    ]);

    const eventLocations: WorldEvent[] = [];
    events.forEach((event, i) => {
      const project = recordOf(liveProjects, i);
      if (!project || !isActive(event)) return;
      const place = recordOf(places, i);
      if (!place) return;
      eventLocations.push(new WorldEventRecord(event, project, place, recordOf(deals, i)));
    });
    return { eventLocations };
  }
}
