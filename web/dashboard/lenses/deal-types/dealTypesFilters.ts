import type { LensFilters } from '../../analytics/lensFilters';

// Without dates the service picks its own three-month window.
export function dealTypesFilters(startDate: string | null, endDate: string | null, statuses: string[]): LensFilters | undefined {
  const range: LensFilters | undefined = startDate || endDate ? { startDate, endDate } : undefined;
  if (statuses.length === 0) return range;
  return { ...range, statuses };
}
