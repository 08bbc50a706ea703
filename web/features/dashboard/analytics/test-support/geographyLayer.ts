import { DataLayer, type AgencySource } from '@/lib/data/layer/DataLayer';
import type { DealRecord, EventRecord, LocationRecord, ProjectRecord } from '@/lib/data/records';
import { memorySource } from '@/lib/data/test-support/memorySource';

export interface GeographyData {
  events: EventRecord[];
  deals?: DealRecord[];
  projects?: ProjectRecord[];
  locations?: LocationRecord[];
}

// A real data layer over in-memory agency data that also holds venues.
export function geographyLayer(data: GeographyData) {
  const memory = memorySource(data);
  const locationControl = { fail: null as Error | null };
  const source: AgencySource = {
    ...memory.source,
    getLocationsByIds: async (ids) => {
      if (locationControl.fail) throw locationControl.fail;
      return ids.map((id) => data.locations?.find((location) => location.id === id) ?? null);
    },
  };
  return { layer: new DataLayer(source).api, calls: memory.calls, control: memory.control, locationControl };
}
