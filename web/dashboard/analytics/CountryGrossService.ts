import type { DataLayerApi } from '@/data/layer/DataLayer';
import { isNumber } from '@/data/layer/eventSelection';
import type { DealRecord, EventRecord } from '@/data/records';
import { GEO_COUNTRY_LIST_KEY, GEO_COUNTRY_MAPPING_KEY } from '@/shared/storage/keys';
import { activeEventsOf } from './activeEvents';
import { collapseCountries, countriesByLocation, countryListOf, UNKNOWN_COUNTRY } from './countryMapping';
import { eventRefIds } from './eventRefIds';
import type { LensFilters } from './lensFilters';
import type { NameMapping } from './mappingStorage';
import { netRevenue } from './money';

export interface CountryGrossRow {
  country: string;
  gross: number;
  eventCount: number;
}

export interface CountryGrossSummary {
  rows: CountryGrossRow[];
  noLocationGross: number;
  eventsCount: number;
}

export const pendingCountryMappings = new Map<string, Promise<NameMapping>>();

const COUNTRY_COLLAPSING = {
  listKey: GEO_COUNTRY_LIST_KEY,
  mappingKey: GEO_COUNTRY_MAPPING_KEY,
  pending: pendingCountryMappings,
  skipEmptyList: false,
};

function isLocated(event: EventRecord): boolean {
  const id = event.location?.id;
  return id !== undefined && id !== null && id !== '' && id !== 0;
}

// Net revenue per venue country of the active events, counting every event:
// two events of one deal count the deal twice.
export class CountryGrossService {
  constructor(
    private readonly dataLayer: Pick<
      DataLayerApi,
      'getEventsByRange' | 'getEventsByRangeAndStatus' | 'getDealsByIds' | 'getLocationsByIds'
    >,
  ) {}

  async getGrossByCountry(filters?: LensFilters | null): Promise<CountryGrossSummary> {
    const events = await activeEventsOf(this.dataLayer, filters);
    const ids = eventRefIds(events);
    const [deals, locations] = await Promise.all([
      this.dataLayer.getDealsByIds(ids.deal),
      // A location id of 0 stands for none.
      this.dataLayer.getLocationsByIds(ids.location.filter((id) => id !== 0)),
    ]);
    const mapping = await collapseCountries(countryListOf(locations), COUNTRY_COLLAPSING);

    const dealsById = new Map<unknown, DealRecord>();
    for (const deal of deals) dealsById.set(deal.id, deal);
    const countryOfLocation = countriesByLocation(locations, mapping);
    const dealOf = (event: EventRecord) => {
      const id = event.deal?.id;
      return isNumber(id) ? dealsById.get(id) : undefined;
    };

    let noLocationGross = 0;
    const rows = new Map<string, CountryGrossRow>();
    for (const event of events) {
      if (!isLocated(event)) {
        noLocationGross += netRevenue(dealOf(event));
        continue;
      }
      const locationId = event.location?.id;
      const country = (isNumber(locationId) && countryOfLocation.get(locationId)) || UNKNOWN_COUNTRY;
      const row = rows.get(country) ?? { country, gross: 0, eventCount: 0 };
      rows.set(country, row);
      row.gross += netRevenue(dealOf(event));
      row.eventCount += 1;
    }

    return {
      rows: [...rows.values()].sort((a, b) => b.gross - a.gross),
      noLocationGross,
      eventsCount: events.length,
    };
  }
}
