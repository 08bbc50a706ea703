import type { LocationRecord } from '@/lib/data/records';
import {
  COMMISSION_COUNTRY_LIST_KEY,
  COMMISSION_COUNTRY_MAPPING_KEY,
  GEO_COUNTRY_LIST_KEY,
  GEO_COUNTRY_MAPPING_KEY,
} from '@/lib/storage/keys';
import { invokeMappingFunction } from './invokeMappingFunction';
import { compareLocale } from './localeOrder';
import { readStoredMapping, sameList, storeMapping, type NameMapping } from './mappingStorage';

export const UNKNOWN_COUNTRY = 'Unknown';

export interface CountryCollapsing {
  listKey: string;
  mappingKey: string;
  // Requests in flight by the JSON text of their list; an entry lives only until its request settles.
  pending: Map<string, Promise<NameMapping>>;
  // The commission lens has nothing to ask about an empty list.
  skipEmptyList: boolean;
}

function trimmedCountry(location: LocationRecord | null | undefined): string {
  return typeof location?.country === 'string' ? location.country.trim() : '';
}

// Distinct, trimmed, non-empty countries of the locations, in alphabetical order.
export function countryListOf(locations: readonly LocationRecord[]): string[] {
  const names = new Set(locations.map(trimmedCountry).filter((name) => name !== ''));
  return [...names].sort(compareLocale);
}

// Where either lens keeps its mapping: an answer for a list serves both lenses.
const STORED_COUNTRY_MAPPINGS = [
  { listKey: GEO_COUNTRY_LIST_KEY, mappingKey: GEO_COUNTRY_MAPPING_KEY },
  { listKey: COMMISSION_COUNTRY_LIST_KEY, mappingKey: COMMISSION_COUNTRY_MAPPING_KEY },
];

// "collapse-countries" calls in flight by the JSON text of their list, for
// both lenses: the country and commission lenses of one dashboard mostly ask
// about the same countries at the same time.
const callsInFlight = new Map<string, Promise<NameMapping>>();

function callOnce(list: string[], key: string): Promise<NameMapping> {
  const underWay = callsInFlight.get(key);
  if (underWay) return underWay;
  const call = invokeMappingFunction('collapse-countries', list);
  callsInFlight.set(key, call);
  const settle = () => {
    if (callsInFlight.get(key) === call) callsInFlight.delete(key);
  };
  call.then(settle, settle);
  return call;
}

function sharedRequest(list: string[], collapsing: CountryCollapsing): Promise<NameMapping> {
  const key = JSON.stringify(list);
  const underWay = collapsing.pending.get(key);
  if (underWay) return underWay;
  const request = callOnce(list, key).then((mapping) => {
    storeMapping(collapsing.listKey, collapsing.mappingKey, list, mapping);
    return mapping;
  });
  collapsing.pending.set(key, request);
  const settle = () => {
    if (collapsing.pending.get(key) === request) collapsing.pending.delete(key);
  };
  request.then(settle, settle);
  return request;
}

// One canonical name per country of the list: the stored mapping when it was
// asked for this very list, else the answer of "collapse-countries". A failed
// call never fails the caller: it falls back to whatever mapping was stored,
// or to the raw names.
export async function collapseCountries(list: string[], collapsing: CountryCollapsing): Promise<NameMapping> {
  const stored = readStoredMapping(collapsing.listKey, collapsing.mappingKey);
  if (stored.mapping && sameList(stored.list, list)) return stored.mapping;
  if (collapsing.skipEmptyList && list.length === 0) return {};
  const answered = answerStoredByTheOtherLens(list, collapsing);
  if (answered) return answered;
  try {
    return await sharedRequest(list, collapsing);
  } catch (error) {
    console.warn('collapse-countries invocation failed; falling back to raw countries', error);
    return stored.mapping ?? {};
  }
}

// The other lens's stored answer for this very list, taken over as this
// lens's own, as if it had asked.
function answerStoredByTheOtherLens(list: string[], collapsing: CountryCollapsing): NameMapping | null {
  for (const keys of STORED_COUNTRY_MAPPINGS) {
    if (keys.listKey === collapsing.listKey) continue;
    const other = readStoredMapping(keys.listKey, keys.mappingKey);
    if (!other.mapping || !sameList(other.list, list)) continue;
    storeMapping(collapsing.listKey, collapsing.mappingKey, list, other.mapping);
    return other.mapping;
  }
  return null;
}

// The mapped name of a location's country; "Unknown" without a location, a
// country or a usable entry.
function mappedCountry(mapping: NameMapping, location: LocationRecord | null | undefined): string {
  const raw = trimmedCountry(location);
  const entry = Object.hasOwn(mapping, raw) ? mapping[raw] : raw;
  const name = typeof entry === 'string' ? entry : '';
  return name === '' ? UNKNOWN_COUNTRY : name;
}

// The mapped country of each location found, "Unknown" where none was.
export function countriesAt(locations: readonly (LocationRecord | undefined)[], mapping: NameMapping): string[] {
  return locations.map((location) => (location ? mappedCountry(mapping, location) : UNKNOWN_COUNTRY));
}
