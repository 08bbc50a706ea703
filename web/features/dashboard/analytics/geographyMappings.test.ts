// Country and continent mappings through the application's own account
// client against the stand-in, whose request log counts the calls.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EventRecord, LocationRecord } from '@/lib/data/records';
import {
  COMMISSION_COUNTRY_LIST_KEY,
  COMMISSION_COUNTRY_MAPPING_KEY,
  GEO_CONTINENT_LIST_KEY,
  GEO_CONTINENT_MAPPING_KEY,
  GEO_COUNTRY_LIST_KEY,
  GEO_COUNTRY_MAPPING_KEY,
} from '@/lib/storage/keys';
import { signInWithCode, uniqueEmail } from '../../../test/accountSession';
import { startStandin, type RunningStandin } from '../../../test/standin';
import { geographyLayer } from './test-support/geographyLayer';

type Modules = {
  client: typeof import('@/lib/auth/client');
  geo: typeof import('./CountryGrossService');
  commission: typeof import('./AgencyCommissionService');
  continents: typeof import('./continentMapping');
};

let standin: RunningStandin;
let modules: Modules;
const COUNTRIES_PATH = '/functions/v1/collapse-countries';
const CONTINENTS_PATH = '/functions/v1/collapse-continents';
const WARNING = 'collapse-countries invocation failed; falling back to raw countries';
const march = { startDate: '2025-03-01', endDate: '2025-03-31' };

const venues = (...countries: (string | undefined)[]): LocationRecord[] =>
  countries.map((country, index) => ({ id: index + 1, title: `Venue ${index + 1}`, country }));

// One event per venue id (null: no location), each with a deal of net 1,000.
function layerFor(locations: LocationRecord[], venueIds: (number | null)[], extra: EventRecord[] = []) {
  const events: EventRecord[] = venueIds.map((venue, index) => ({
    id: index + 1,
    start: `2025-03-${String(index + 1).padStart(2, '0')}T20:00:00`,
    status: 'confirmed',
    active: true,
    project: { id: 1 },
    deal: { id: 10 },
    location: venue === null ? null : { id: venue },
  }));
  return geographyLayer({
    events: [...events, ...extra],
    deals: [{ id: 10, due_to_artist: 800, due_to_booker: 200, fee: 1000, bookings_fee_percentage: 10 }],
    projects: [{ id: 1, title: 'Aurora', archived: false }],
    locations,
  }).layer;
}

const grossOf = (layer: ReturnType<typeof layerFor>) =>
  new modules.geo.CountryGrossService(layer).getGrossByCountry(march);
const commissionOf = (layer: ReturnType<typeof layerFor>) =>
  new modules.commission.AgencyCommissionService(layer).getCommissionData(march);
const sentLists = async (path = COUNTRIES_PATH) =>
  (await standin.requests(path)).map((request) => request.body.countries);
const stored = (key: string) => JSON.parse(sessionStorage.getItem(key) ?? 'null');
const failNext = (path: string) => standin.setSwitches([{ path, status: 500, body: { error: 'down' } }]);

describe('name mappings against the stand-in', () => {
  beforeAll(async () => {
    standin = await startStandin();
    process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
    process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
    const [client, geo, commission, continents] = await Promise.all([
      import('@/lib/auth/client'),
      import('./CountryGrossService'),
      import('./AgencyCommissionService'),
      import('./continentMapping'),
    ]);
    modules = { client, geo, commission, continents };
    await client.authReady;
    await signInWithCode(client.centralAuthClient, standin, uniqueEmail('geo'));
  });
  afterAll(() => standin?.stop());
  afterEach(() => vi.restoreAllMocks());
  beforeEach(async () => {
    sessionStorage.clear();
    await standin.clearSwitches();
    await standin.clearRequests();
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  describe('country revenue', () => {
    it('sends the trimmed, distinct, sorted list with the session token and sums each spelling under one name', async () => {
      const layer = layerFor(venues('Germany', ' Germany', 'Deutschland', undefined), [1, 2, 3, 4, 404, null]);
      const summary = await grossOf(layer);

      expect(summary).toEqual({
        rows: [
          { country: 'Germany', gross: 3000, eventCount: 3 },
          { country: 'Unknown', gross: 2000, eventCount: 2 },
        ],
        noLocationGross: 1000,
        eventsCount: 6,
      });
      const [request] = await standin.requests(COUNTRIES_PATH);
      const { data } = await modules.client.centralAuthClient.auth.getSession();
      expect(request.body).toEqual({ countries: ['Deutschland', 'Germany'] });
      expect(request.headers.authorization ?? request.headers.Authorization).toBe(
        `Bearer ${data.session!.access_token}`,
      );
      expect(stored(GEO_COUNTRY_LIST_KEY)).toEqual(['Deutschland', 'Germany']);
      expect(stored(GEO_COUNTRY_MAPPING_KEY)).toEqual({ Deutschland: 'Germany', Germany: 'Germany' });
    });

    it('reuses the mapping stored for the same list and asks again, replacing both keys, for a longer one', async () => {
      await grossOf(layerFor(venues('Deutschland', 'Germany'), [1, 2]));
      await grossOf(layerFor(venues('Germany', 'Deutschland'), [1, 2]));
      expect(await sentLists()).toEqual([['Deutschland', 'Germany']]);

      const summary = await grossOf(layerFor(venues('Deutschland', 'Germany', 'USA'), [1, 2, 3]));
      expect(summary.rows.map((row) => row.country)).toEqual(['Germany', 'United States']);
      expect(await sentLists()).toEqual([
        ['Deutschland', 'Germany'],
        ['Deutschland', 'Germany', 'USA'],
      ]);
      expect(stored(GEO_COUNTRY_LIST_KEY)).toEqual(['Deutschland', 'Germany', 'USA']);
      expect(stored(GEO_COUNTRY_MAPPING_KEY)).toMatchObject({ USA: 'United States' });
    });

    it.each([
      ['an older stored mapping covers the names it knows', { Deutschland: 'Germany' }, ['Germany', 'USA']],
      ['nothing stored leaves the raw names', null, ['Deutschland', 'Germany', 'USA']],
    ])('on failure %s, with one warning per fetch', async (_case, olderMapping, countries) => {
      if (olderMapping) {
        sessionStorage.setItem(GEO_COUNTRY_LIST_KEY, JSON.stringify(['Deutschland']));
        sessionStorage.setItem(GEO_COUNTRY_MAPPING_KEY, JSON.stringify(olderMapping));
      }
      await failNext(COUNTRIES_PATH);
      const summary = await grossOf(layerFor(venues('Deutschland', 'Germany', 'USA'), [1, 2, 3]));

      expect(summary.rows.map((row) => row.country).sort()).toEqual(countries);
      expect(console.warn).toHaveBeenCalledTimes(1);
      expect(vi.mocked(console.warn).mock.calls[0][0]).toBe(WARNING);
      expect(stored(GEO_COUNTRY_LIST_KEY)).toEqual(olderMapping ? ['Deutschland'] : null);
    });

    it('never pairs a new list with an older mapping when the new mapping cannot be stored', async () => {
      sessionStorage.setItem(GEO_COUNTRY_LIST_KEY, JSON.stringify(['Deutschland']));
      sessionStorage.setItem(GEO_COUNTRY_MAPPING_KEY, JSON.stringify({ Deutschland: 'Germany' }));
      const setItem = Storage.prototype.setItem;
      const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
        if (key === GEO_COUNTRY_MAPPING_KEY) throw new DOMException('full', 'QuotaExceededError');
        setItem.call(this, key, value);
      });
      const layer = layerFor(venues('Deutschland', 'USA'), [1, 2]);
      await grossOf(layer);
      full.mockRestore();

      expect((await grossOf(layer)).rows.map((row) => row.country)).toEqual(['Germany', 'United States']);
      expect(await sentLists()).toHaveLength(2);
    });

    it('asks about an empty list too, while the commission service asks nothing', async () => {
      const layer = layerFor(venues(), [null, null]);
      expect((await grossOf(layer)).rows).toEqual([]);
      expect(await sentLists()).toEqual([[]]);
      await grossOf(layer);
      expect(await sentLists()).toHaveLength(1);

      await commissionOf(layer);
      expect(await sentLists()).toHaveLength(1);
      expect(sessionStorage.getItem(COMMISSION_COUNTRY_LIST_KEY)).toBeNull();
    });
  });

  it.each([
    ['country revenue', (layer: ReturnType<typeof layerFor>) => grossOf(layer)],
    ['commission', (layer: ReturnType<typeof layerFor>) => commissionOf(layer)],
  ])('%s asks about the countries while the deals are still being read', async (_case, read) => {
    const layer = layerFor(venues('Deutschland', 'France'), [1, 2]);
    let openDeals!: () => void;
    const dealsHeld = new Promise<void>((resolve) => (openDeals = resolve));
    const getDeals = layer.getDealsByIds;
    layer.getDealsByIds = async (ids) => {
      await dealsHeld;
      return getDeals(ids);
    };
    const figures = read(layer);
    await vi.waitFor(async () => expect(await sentLists()).toEqual([['Deutschland', 'France']]));
    openDeals();
    await figures;
  });

  describe('requests in flight are shared', () => {
    const slowly = (path: string) =>
      standin.control('POST', 'control', { switches: [{ path, status: 0, delay_ms: 300 }] });

    it.each([
      [
        'two country lenses',
        () => grossOf(layerFor(venues('Deutschland', 'France'), [1, 2])),
        () => modules.geo.pendingCountryMappings,
      ],
      [
        'two commission lenses',
        () => commissionOf(layerFor(venues('Deutschland', 'France'), [1, 2])),
        () => modules.commission.pendingCommissionCountryMappings,
      ],
    ])('%s asking for one list at once make one request', async (_case, fetch, pending) => {
      await slowly(COUNTRIES_PATH);
      const [first, second] = await Promise.all([fetch(), fetch()]);
      expect(second).toEqual(first);
      expect(await sentLists()).toEqual([['Deutschland', 'France']]);
      expect(pending().size).toBe(0);
    });

    it.each([
      [
        'at once',
        (geo: () => Promise<unknown>, commission: () => Promise<unknown>) => Promise.all([geo(), commission()]),
      ],
      [
        'one after the other',
        async (geo: () => Promise<unknown>, commission: () => Promise<unknown>) => {
          await geo();
          await commission();
        },
      ],
    ])('the country and commission lenses asking about one list %s make one request', async (_case, both) => {
      await slowly(COUNTRIES_PATH);
      const layer = layerFor(venues('Deutschland', 'France'), [1, 2]);
      await both(
        () => grossOf(layer),
        () => commissionOf(layer),
      );
      expect(await sentLists()).toEqual([['Deutschland', 'France']]);
      expect(stored(COMMISSION_COUNTRY_LIST_KEY)).toEqual(['Deutschland', 'France']);
      expect(stored(COMMISSION_COUNTRY_MAPPING_KEY)).toEqual(stored(GEO_COUNTRY_MAPPING_KEY));
    });

    it('two continent look-ups of one list make one request, and the entry goes when it settles', async () => {
      await slowly(CONTINENTS_PATH);
      const list = ['France', 'Germany', 'Japan'];
      const [first, second] = await Promise.all([
        modules.continents.getContinentMapping(list),
        modules.continents.getContinentMapping([...list]),
      ]);
      expect(first).toEqual({ France: 'Europe', Germany: 'Europe', Japan: 'Asia' });
      expect(second).toBe(first);
      expect(await sentLists(CONTINENTS_PATH)).toEqual([list]);
      expect(globalThis.__pendingContinentMappings?.size).toBe(0);
    });
  });

  describe('continents', () => {
    it('reuses the stored mapping for the same list, and on failure rejects rather than fall back', async () => {
      await modules.continents.getContinentMapping(['Germany']);
      await modules.continents.getContinentMapping(['Germany']);
      expect(await sentLists(CONTINENTS_PATH)).toEqual([['Germany']]);
      expect(stored(GEO_CONTINENT_MAPPING_KEY)).toEqual({ Germany: 'Europe' });

      await failNext(CONTINENTS_PATH);
      await expect(modules.continents.getContinentMapping(['Germany', 'Japan'])).rejects.toThrow();
      expect(stored(GEO_CONTINENT_LIST_KEY)).toEqual(['Germany']);
      expect(globalThis.__pendingContinentMappings?.size).toBe(0);
    });
  });
});
