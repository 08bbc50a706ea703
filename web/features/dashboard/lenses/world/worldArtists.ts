import type { EnrichedEventLocation, EventLocation } from '../../analytics/WorldDataFormatter';
import { amountOf } from '../../analytics/money';
import { togglePin } from '../shared/pins';

export interface WorldArtist {
  projectId: number;
  name: string;
  revenue: number;
  eventCount: number;
}

const projectOf = (record: Pick<EnrichedEventLocation, 'projectId'>) => Number(record.projectId);

// One entry per artist of the display records, largest revenue first; the
// name is that of the artist's first record.
export function worldArtists(records: readonly EnrichedEventLocation[]): WorldArtist[] {
  const byProject = new Map<number, WorldArtist>();
  for (const record of records) {
    const projectId = projectOf(record);
    let artist = byProject.get(projectId);
    if (!artist) {
      artist = { projectId, name: record.artist || 'Unknown', revenue: 0, eventCount: 0 };
      byProject.set(projectId, artist);
    }
    artist.revenue += amountOf(record.revenue);
    artist.eventCount += 1;
  }
  return [...byProject.values()].sort((a, b) => b.revenue - a.revenue);
}

// The artists the search leaves, pinned ones first; the search narrows the
// list, never the globe.
export function listedArtists(
  artists: readonly WorldArtist[],
  search: string,
  pinned: readonly number[],
): { pinned: WorldArtist[]; others: WorldArtist[] } {
  const needle = search.trim().toLowerCase();
  const listed = artists.filter((artist) => artist.name.toLowerCase().includes(needle));
  return {
    pinned: listed.filter((artist) => pinned.includes(artist.projectId)),
    others: listed.filter((artist) => !pinned.includes(artist.projectId)),
  };
}

// The events on the globe: those of the pinned artists, or all without pins.
export function shownWorldEvents(
  records: readonly EnrichedEventLocation[],
  pinned: readonly number[],
): EnrichedEventLocation[] {
  if (pinned.length === 0) return [...records];
  return records.filter((record) => pinned.includes(projectOf(record)));
}

// One marker per shown event, in the same order, so a marker's index finds its card.
export function worldMarkers(events: readonly EnrichedEventLocation[]): EventLocation[] {
  return events.map(({ lat, lng, status }) => ({ lat, lng, status }));
}

// The globe takes any number of pins.
export const toggleWorldPin = (pinned: readonly number[], projectId: number) => togglePin(pinned, projectId);
