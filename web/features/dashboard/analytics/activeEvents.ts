import type { DataLayerApi, RefReads } from '@/lib/data/layer/DataLayer';
import type { EventRecord } from '@/lib/data/records';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';

export const isActive = (event: EventRecord) => event.active === true;

// The events of a range and status filter whose `active` is true, with the
// references that the caller reads next read alongside (see RefReads).
export async function activeEventsOf(
  dataLayer: Pick<DataLayerApi, 'getEventsByRange' | 'getEventsByRangeAndStatus'>,
  filters: LensFilters | null | undefined,
  reads: RefReads,
): Promise<EventRecord[]> {
  const range = toDateRange(filters);
  const statuses = toStatusList(filters);
  const events =
    statuses.length > 0
      ? await dataLayer.getEventsByRangeAndStatus(range, statuses, reads)
      : await dataLayer.getEventsByRange(range, reads);
  return events.filter(isActive);
}
