import type { DateRange } from '@/lib/data/dates';

// What a lens hands to its service. An absent field or an empty text means
// that the filter is not set.
export interface LensFilters {
  startDate?: string | null;
  endDate?: string | null;
  statuses?: string[] | null;
  includeProjectIds?: number[] | null;
}

export function toDateRange(filters?: LensFilters | null): DateRange {
  return { startDate: filters?.startDate || null, endDate: filters?.endDate || null };
}

export function toStatusList(filters?: LensFilters | null): string[] {
  return (filters?.statuses ?? []).filter((status): status is string => typeof status === 'string' && status !== '');
}
