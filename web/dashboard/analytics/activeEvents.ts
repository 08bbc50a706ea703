import type { DataLayerApi } from '@/data/layer/DataLayer';
import type { EventRecord } from '@/data/records';
import { toDateRange, toStatusList, type LensFilters } from './lensFilters';

export const isActive = (event: EventRecord) => event.active === true;

// The events of a range and status filter whose `active` is true.
export async function activeEventsOf(
  dataLayer: Pick<DataLayerApi, 'getEventsByRange' | 'getEventsByRangeAndStatus'>,
  filters?: LensFilters | null,
): Promise<EventRecord[]> {
  const range = toDateRange(filters);
  const statuses = toStatusList(filters);
  const events =
    statuses.length > 0
      ? await dataLayer.getEventsByRangeAndStatus(range, statuses)
      : await dataLayer.getEventsByRange(range);
  return events.filter(isActive);
}
