import type { LocationRecord } from '@/data/records';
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

function sharedRequest(list: string[], collapsing: CountryCollapsing): Promise<NameMapping> {
  const key = JSON.stringify(list);
  const underWay = collapsing.pending.get(key);
  if (underWay) return underWay;
  const request = invokeMappingFunction('collapse-countries', list).then((mapping) => {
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
  try {
    return await sharedRequest(list, collapsing);
  } catch (error) {
    console.warn('collapse-countries invocation failed; falling back to raw countries', error);
    return stored.mapping ?? {};
  }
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
