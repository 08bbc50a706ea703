import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { EventRecord } from '@/lib/data/records';
import { WorldDataFormatter } from './WorldDataFormatter';
import { WorldLensService } from './WorldLensService';
import { geographyLayer } from './test-support/geographyLayer';

const march = { startDate: '2025-03-01', endDate: '2025-03-31' };

const event = (id: number, location: number | null, fields: Partial<EventRecord> = {}): EventRecord => ({
  id,
  title: `Show ${id}`,
  start: `2025-03-${String(id).padStart(2, '0')}T20:00:00`,
  status: 'confirmed',
  active: true,
  project: { id: 1 },
  deal: { id: 10 },
  location: location === null ? null : { id: location },
  ...fields,
});

const data = {
  events: [
    event(1, 1),
    event(2, 2),
    event(3, 3),
    event(4, 4),
    event(5, 5),
    event(6, null),
    event(7, 404),
    event(8, 1, { active: false }),
    event(9, 1, { project: { id: 2 } }),
    event(10, 1, { project: { id: 3 }, deal: null, status: 'Option' }),
  ],
  deals: [{ id: 10, due_to_artist: '1200.4', due_to_booker: 300 }],
  projects: [
    { id: 1, title: 'Aurora', archived: false },
    { id: 2, title: 'Retired', archived: true },
    { id: 3, title: '', archived: false },
  ],
  locations: [
    { id: 1, title: 'Le Trianon', city: 'Paris', country: 'France', latitude: '48.8566', longitude: '2.3522' },
    { id: 2, title: 'Null Island', city: '', country: '', latitude: 0, longitude: 0 },
    { id: 3, title: 'No Pin', city: 'Oslo', country: 'Norway', latitude: '', longitude: '10.75' },
    { id: 4, title: 'Typo', city: 'Kraków', country: 'Poland', latitude: '50.06', longitude: 'nineteen' },
    { id: 5, title: 'Suffixed', city: 'Kraków', country: 'Poland', latitude: '50.06N', longitude: ' 19.94E' },
  ],
};

beforeEach(() => {
  vi.spyOn(console, 'debug').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('WorldLensService.getWorldData', () => {
  it.each([
    ['coordinates given as texts', 1, [48.8566, 2.3522]],
    ['a venue at 0, 0', 2, [0, 0]],
    ['the leading number of a text', 5, [50.06, 19.94]],
    ['an empty latitude', 3, null],
    ['a longitude that spells no number', 4, null],
    ['no location', 6, null],
    ['a location that was not found', 7, null],
    ['an inactive event', 8, null],
    ['an archived artist', 9, null],
  ])('%s', async (_case, eventId, place) => {
    const { eventLocations } = await new WorldLensService(geographyLayer(data).layer).getWorldData(march);
    const found = eventLocations.find((entry) => entry.id === eventId);
    expect(found ? [found.location.latitude, found.location.longitude] : null).toEqual(place);
  });

  it("lists the rest in delivered order, each event with its deal's full artist share", async () => {
    const { eventLocations } = await new WorldLensService(geographyLayer(data).layer).getWorldData(march);
    expect(eventLocations.map((entry) => [entry.id, entry.revenue])).toEqual([
      [1, 1200.4],
      [2, 1200.4],
      [5, 1200.4],
      [10, 0],
    ]);
  });

  it('replaces a failure of the data layer with its own message', async () => {
    const { layer, locationControl } = geographyLayer(data);
    const failure = new Error('Failed to fetch locations: Internal Server Error (500)');
    locationControl.fail = failure;
    await expect(new WorldLensService(layer).getWorldData(march)).rejects.toThrow(/^Failed to load world data$/);
    expect(console.error).toHaveBeenCalledWith('Failed to load data for World lens:', failure);
  });
});

describe('WorldDataFormatter', () => {
  it('writes one display record per world event', async () => {
    const { eventLocations } = await new WorldLensService(geographyLayer(data).layer).getWorldData(march);
    const { enrichedEventLocations } = WorldDataFormatter.formatWorldData(eventLocations);
    expect(enrichedEventLocations[0]).toEqual({
      id: 1,
      lat: 48.8566,
      lng: 2.3522,
      title: 'Show 1',
      artist: 'Aurora',
      projectId: 1,
      venue: 'Le Trianon',
      city: 'Paris',
      country: 'France',
      revenue: 1200.4,
      formattedRevenue: '€1,200',
      status: 'confirmed',
      eventDate: '2025-03-01T20:00:00',
      formattedDate: 'Mar 1, 2025',
    });
    expect(enrichedEventLocations.at(-1)).toMatchObject({
      artist: 'Unknown Artist',
      status: 'Option',
      formattedRevenue: '€0',
    });
  });

  it.each([
    ['2025-03-15T23:30:00', 'Mar 15, 2025'],
    ['2025-12-01', 'Dec 1, 2025'],
    ['soon', 'Invalid Date'],
    ['', 'Invalid Date'],
  ])('formatEventDate(%j) is %s', (text, expected) => {
    expect(WorldDataFormatter.formatEventDate(text)).toBe(expected);
  });

  it('writes each record the date formatEventDate writes, however many start times share a day', () => {
    const starts = [
      '2025-03-15T09:00:00',
      '2025-03-15T23:59:59',
      '2025-03-15T24:00:00', // the next day's midnight
      '2025-03-15T23:30:00Z', // an instant: its local day
      '2025-03-16T00:30:00+14:00',
      '2025-03-15',
      '2025-02-29T10:00:00',
      '0999-01-01T12:00:00',
      'soon',
    ];
    const events = starts.map((eventDate, id) => ({
      id,
      title: '',
      artist: 'Aurora',
      projectId: 1,
      revenue: 0,
      status: 'confirmed',
      location: { id: 1, title: 'Le Trianon', city: 'Paris', country: 'France', latitude: 48.8566, longitude: 2.3522 },
      eventDate,
    }));
    const written = WorldDataFormatter.formatWorldData(events).enrichedEventLocations.map(
      (record) => record.formattedDate,
    );
    expect(written).toEqual(starts.map(WorldDataFormatter.formatEventDate));
    expect(written[2]).toBe('Mar 16, 2025');
  });
});
