import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import type { EventRecord } from '@/lib/data/records';
import { GEO_COUNTRY_LIST_KEY, GEO_COUNTRY_MAPPING_KEY } from '@/lib/storage/keys';
import { activeEventsOf } from './activeEvents';
import { collapseCountries, countriesAt, countryListOf, UNKNOWN_COUNTRY } from './countryMapping';
import type { LensFilters } from './lensFilters';
import type { NameMapping } from './mappingStorage';
import { netRevenue } from './money';
import { readRefRecords, recordOf } from './refPositions';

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
    const events = await activeEventsOf(this.dataLayer, filters, {
      refs: ['deal', 'location'],
      activeOnly: true,
    });
    // A location id of 0 stands for none.
    const venues = readRefRecords(events, 'location', (ids) =>
      this.dataLayer.getLocationsByIds(ids.filter((id) => id !== 0)),
    );
    // The countries are asked about as soon as the venues are known, while the deals may still be read.
    const [deals, locations, mapping] = await Promise.all([
      readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids)),
      venues,
      venues.then((found) => collapseCountries(countryListOf(found.found), COUNTRY_COLLAPSING)),
    ]);
    const countryAt = countriesAt(locations.records, mapping);

    let noLocationGross = 0;
    const rows = new Map<string, CountryGrossRow>();
    events.forEach((event, i) => {
      const amount = netRevenue(recordOf(deals, i));
      if (!isLocated(event)) {
        noLocationGross += amount;
        return;
      }
      const location = locations.positions[i];
      const country = location < 0 ? UNKNOWN_COUNTRY : countryAt[location];
      let row = rows.get(country);
      if (!row) {
        row = { country, gross: 0, eventCount: 0 };
        rows.set(country, row);
      }
      row.gross += amount;
      row.eventCount += 1;
    });

    return {
      rows: [...rows.values()].sort((a, b) => b.gross - a.gross),
      noLocationGross,
      eventsCount: events.length,
    };
  }
}
