import { getCurrentMonthRange } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';
import type { ChosenFilters } from '../../chrome/useLensFilterState';

// For lenses of one period: the set dates, or the current month when none is
// set; statuses only when chosen.
export function currentMonthFilters({ startDate, endDate, statuses }: ChosenFilters): LensFilters {
  const range = startDate || endDate ? { startDate, endDate } : getCurrentMonthRange();
  return statuses.length > 0 ? { ...range, statuses } : range;
}

// For lenses of several months: without dates the service picks its own
// three-month window; statuses only when chosen.
export function serviceWindowFilters({ startDate, endDate, statuses }: ChosenFilters): LensFilters | undefined {
  const range: LensFilters | undefined = startDate || endDate ? { startDate, endDate } : undefined;
  if (statuses.length === 0) return range;
  return { ...range, statuses };
}
