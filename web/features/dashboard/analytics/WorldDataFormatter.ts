import { parseDateTime } from '@/lib/data/dates';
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

// A year holds a few hundred days but thousands of start times: each day is
// written once, whatever the hour.
function eventDateWriter(): (dateTime: string) => string {
  const writeDay = memoized((day: number) =>
    EVENT_DATE.format(new Date(Math.floor(day / 10000), Math.floor(day / 100) % 100, day % 100)),
  );
  return memoized((dateTime: string) => {
    const date = parseDateTime(dateTime);
    return date ? writeDay(date.getFullYear() * 10000 + date.getMonth() * 100 + date.getDate()) : 'Invalid Date';
  });
}

// Built by a constructor rather than an object literal: V8 moves a literal
// whose objects outlive their first collections to the old generation, and a
// year of records allocated there, under the collector's marking, measured
// two to three times slower to build.
// The interface of the same name gives the class the record's fields; the
// constructor sets them in the record's order.
// eslint-disable-next-line @typescript-eslint/no-empty-object-type, @typescript-eslint/no-unsafe-declaration-merging -- the class takes the record's fields from this interface, and its constructor sets every one of them
interface DisplayRecord extends EnrichedEventLocation {}
// eslint-disable-next-line @typescript-eslint/no-unsafe-declaration-merging -- see the interface above
class DisplayRecord {
  constructor(event: WorldEvent, formattedRevenue: string, formattedDate: string) {
    this.id = event.id;
    this.lat = event.location.latitude;
    this.lng = event.location.longitude;
    this.title = event.title;
    this.artist = event.artist;
    this.projectId = event.projectId;
    this.venue = event.location.title;
    this.city = event.location.city;
    this.country = event.location.country;
    this.revenue = event.revenue;
    this.formattedRevenue = formattedRevenue;
    this.status = event.status;
    this.eventDate = event.eventDate;
    this.formattedDate = formattedDate;
  }
}

export class WorldDataFormatter {
  static formatWorldData(events: readonly WorldEvent[]): FormattedWorldData {
    const formatRevenue = memoized(ChartFormatter.formatCurrency);
    const formatDate = eventDateWriter();
    return {
      enrichedEventLocations: events.map(
        (event) => new DisplayRecord(event, formatRevenue(event.revenue), formatDate(event.eventDate)),
      ),
    };
  }

  // "Mar 15, 2025", read in local time; "Invalid Date" for anything else.
  static formatEventDate(dateTime: string): string {
    const date = parseDateTime(dateTime);
    return date ? EVENT_DATE.format(date) : 'Invalid Date';
  }
}
