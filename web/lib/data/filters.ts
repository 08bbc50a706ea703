import type { KevraQuery, KevraQueryValue } from '@/lib/kevra/types';

export interface FilterBound {
  field: string;
  operator: string;
  value: string;
}

export interface DataFilters {
  start?: FilterBound;
  end?: FilterBound;
  limit?: number;
  offset?: number;
  customFilters?: Record<string, unknown>;
}

// A bound becomes the key "field[operator]"; later keys replace earlier ones.
export function convertFiltersToQuery(filters?: DataFilters | null): KevraQuery | undefined {
  if (!filters) return undefined;
  const query: KevraQuery = {};
  for (const bound of [filters.start, filters.end]) {
    if (bound) query[`${bound.field}[${bound.operator}]`] = bound.value;
  }
  if (filters.limit !== undefined && filters.limit !== null) query.limit = String(filters.limit);
  if (filters.offset !== undefined && filters.offset !== null) query.offset = String(filters.offset);
  for (const [key, value] of Object.entries(filters.customFilters ?? {})) {
    query[key] = (Array.isArray(value) ? value.map(String) : String(value)) as KevraQueryValue;
  }
  return query;
}
