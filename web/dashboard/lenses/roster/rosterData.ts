import { getCurrentMonthRange } from '../../analytics/dateRanges';
import type { LensFilters } from '../../analytics/lensFilters';
import { RosterFormatter, type FormattedRoster } from '../../analytics/RosterFormatter';
import { RosterService } from '../../analytics/RosterService';

interface RosterFilterInput {
  startDate: string | null;
  endDate: string | null;
  statuses: string[];
}

// The set dates, or the current month when none is set; statuses only when chosen.
export function rosterLensFilters({ startDate, endDate, statuses }: RosterFilterInput): LensFilters {
  const range = startDate || endDate ? { startDate, endDate } : getCurrentMonthRange();
  return { ...range, ...(statuses.length > 0 ? { statuses } : {}) };
}

export async function fetchRoster(
  dataLayer: ConstructorParameters<typeof RosterService>[0],
  filters?: LensFilters,
): Promise<FormattedRoster> {
  return RosterFormatter.formatRoster(await new RosterService(dataLayer).getRoster(filters));
}
