import { describe, expect, it } from 'vitest';
import type { EnrichedEventLocation } from '../../analytics/WorldDataFormatter';
import { listedArtists, shownWorldEvents, toggleWorldPin, worldArtists, worldMarkers } from './worldArtists';

let nextId = 1;
const record = (
  projectId: number | string,
  artist: string,
  revenue: unknown,
  status = 'Confirmed',
): EnrichedEventLocation =>
  ({
    id: nextId++,
    lat: nextId,
    lng: -nextId,
    title: `Show ${nextId}`,
    artist,
    projectId,
    venue: 'Hall',
    city: 'Town',
    country: 'Land',
    revenue,
    formattedRevenue: '',
    status,
    eventDate: '2025-03-01T20:00:00',
    formattedDate: 'Mar 1, 2025',
  }) as EnrichedEventLocation;

const records = [
  record(1, 'Nova Trio', 1000),
  record(2, 'Ash', 5000, 'Option'),
  record('1', 'Nova Trio (renamed)', 800),
  record(3, '', 'n/a'),
  record(2, 'Ash', 500, 'interest'),
];

describe('world artists', () => {
  it('groups by project id read as a number, names each group after its first record, largest revenue first', () => {
    expect(worldArtists(records)).toEqual([
      { projectId: 2, name: 'Ash', revenue: 5500, eventCount: 2 },
      { projectId: 1, name: 'Nova Trio', revenue: 1800, eventCount: 2 },
      { projectId: 3, name: 'Unknown', revenue: 0, eventCount: 1 },
    ]);
  });

  it('narrows the list by a trimmed, case-folded search and puts pinned artists first', () => {
    const artists = worldArtists(records);
    const listed = listedArtists(artists, ' N ', [3]);
    expect(listed.pinned.map((artist) => artist.name)).toEqual(['Unknown']);
    expect(listed.others.map((artist) => artist.name)).toEqual(['Nova Trio']);
    expect(listedArtists(artists, '', [1]).others.map((artist) => artist.projectId)).toEqual([2, 3]);
  });

  it('puts every event on the globe without pins and only the pinned artists\u2019 events with pins, markers in the same order', () => {
    expect(shownWorldEvents(records, [])).toEqual(records);
    const pinned = shownWorldEvents(records, [1]);
    expect(pinned.map((event) => event.artist)).toEqual(['Nova Trio', 'Nova Trio (renamed)']);
    expect(worldMarkers(pinned)).toEqual(pinned.map(({ lat, lng, status }) => ({ lat, lng, status })));
  });

  it('pins without limit', () => {
    const many = Array.from({ length: 25 }, (_, i) => i);
    expect(toggleWorldPin(many, 99)).toHaveLength(26);
    expect(toggleWorldPin(many, 3)).not.toContain(3);
  });
});
