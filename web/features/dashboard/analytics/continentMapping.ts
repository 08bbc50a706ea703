import { GEO_CONTINENT_LIST_KEY, GEO_CONTINENT_MAPPING_KEY } from '@/lib/storage/keys';
import { invokeMappingFunction } from './invokeMappingFunction';
import { readStoredMapping, sameList, storeMapping, type NameMapping } from './mappingStorage';

declare global {
  // One map for the whole page, whichever bundle chunk asks first.
  var __pendingContinentMappings: Map<string, Promise<NameMapping>> | undefined;
}

function pendingContinentMappings(): Map<string, Promise<NameMapping>> {
  globalThis.__pendingContinentMappings ??= new Map();
  return globalThis.__pendingContinentMappings;
}

async function requestContinents(countries: string[]): Promise<NameMapping> {
  const stored = readStoredMapping(GEO_CONTINENT_LIST_KEY, GEO_CONTINENT_MAPPING_KEY);
  if (stored.mapping && sameList(stored.list, countries)) return stored.mapping;
  const mapping = await invokeMappingFunction('collapse-continents', countries);
  storeMapping(GEO_CONTINENT_LIST_KEY, GEO_CONTINENT_MAPPING_KEY, countries, mapping);
  return mapping;
}

// Continent of each country of the caller's list (distinct, trimmed, sorted).
// Unlike the country mappings a failure reaches the caller: no stored mapping
// stands in for it.
export function getContinentMapping(countries: string[]): Promise<NameMapping> {
  const pending = pendingContinentMappings();
  const key = JSON.stringify(countries);
  const underWay = pending.get(key);
  if (underWay) return underWay;
  const request = requestContinents(countries);
  pending.set(key, request);
  const settle = () => {
    if (pending.get(key) === request) pending.delete(key);
  };
  request.then(settle, settle);
  return request;
}
