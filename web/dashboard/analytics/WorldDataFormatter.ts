import { parseDateTime } from '@/data/dates';
import { ChartFormatter } from './formatters';
import type { WorldEvent } from './WorldLensService';

// One display record per world event: the lens's artist list, its pins and
// the globe's hover card read these.
export interface EnrichedEventLocation {
  id: number;
  lat: number;
  lng: number;
  title: string;
  artist: string;
  projectId: number;
  venue: WorldEvent['location']['title'];
  city: WorldEvent['location']['city'];
  country: WorldEvent['location']['country'];
  revenue: number;
  formattedRevenue: string;
  status: string;
  eventDate: string;
  formattedDate: string;
}

export interface FormattedWorldData {
  enrichedEventLocations: EnrichedEventLocation[];
}

// One marker of the globe.
export interface EventLocation {
  lat: number;
  lng: number;
  status: string;
}

const EVENT_DATE = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

// A year of events repeats few amounts and start times: each is written once.
function memoized<K, V extends string>(write: (key: K) => V): (key: K) => V {
  const written = new Map<K, V>();
  return (key) => {
    let value = written.get(key);
    if (value === undefined) {
      value = write(key);
      written.set(key, value);
    }
    return value;
  };
}

export class WorldDataFormatter {
  static formatWorldData(events: readonly WorldEvent[]): FormattedWorldData {
    const formatRevenue = memoized(ChartFormatter.formatCurrency);
    const formatDate = memoized(WorldDataFormatter.formatEventDate);
    return {
      enrichedEventLocations: events.map((event) => ({
        id: event.id,
        lat: event.location.latitude,
        lng: event.location.longitude,
        title: event.title,
        artist: event.artist,
        projectId: event.projectId,
        venue: event.location.title,
        city: event.location.city,
        country: event.location.country,
        revenue: event.revenue,
        formattedRevenue: formatRevenue(event.revenue),
        status: event.status,
        eventDate: event.eventDate,
        formattedDate: formatDate(event.eventDate),
      })),
    };
  }

  // "Mar 15, 2025", read in local time; "Invalid Date" for anything else.
  static formatEventDate(dateTime: string): string {
    const date = parseDateTime(dateTime);
    return date ? EVENT_DATE.format(date) : 'Invalid Date';
  }
}
