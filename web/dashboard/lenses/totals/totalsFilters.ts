import { getCurrentMonthRange } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';

// The totals always ask for dates: the current month when none is set.
export function totalsFilters(startDate: string | null, endDate: string | null, statuses: string[]): LensFilters {
  const range = startDate || endDate ? { startDate, endDate } : getCurrentMonthRange();
  return statuses.length > 0 ? { ...range, statuses } : range;
}
