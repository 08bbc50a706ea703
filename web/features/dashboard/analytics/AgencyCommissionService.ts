import type { DataLayerApi } from '@/lib/data/layer/DataLayer';
import { isNumber } from '@/lib/data/layer/eventSelection';
import type { DealRecord } from '@/lib/data/records';
import { COMMISSION_COUNTRY_LIST_KEY, COMMISSION_COUNTRY_MAPPING_KEY } from '@/lib/storage/keys';
import { isActive } from './activeEvents';
import { collapseCountries, countriesAt, countryListOf, UNKNOWN_COUNTRY } from './countryMapping';
import { monthLabel, type MonthKey } from './dateRanges';
import type { LensFilters } from './lensFilters';
import { compareLocale } from './localeOrder';
import type { NameMapping } from './mappingStorage';
import { moneyValue } from './money';
import { countsMonth, readMonthScopedEventMonths, settleCoveredMonths } from './monthScopedEvents';
import { readRefRecords, recordOf, refPositions } from './refPositions';

export interface CommissionMonth {
  key: MonthKey;
  label: string;
  commission: number;
  eventCount: number;
}

export interface CommissionArtist {
  projectId: number;
  name: string;
}

export interface CommissionEventDetail {
  eventId: number;
  projectId: number;
  country: string;
  monthKey: MonthKey;
  commission: number;
}

export interface CommissionData {
  totalCommission: number;
  months: CommissionMonth[];
  eventsCount: number;
  maxCommission: number;
  allArtists: CommissionArtist[];
  allCountries: string[];
  eventDetails: CommissionEventDetail[];
}

// One per counted event, built by a constructor: V8 pretenures an object
// literal whose objects survive, and a year of details built in the old
// generation measured much slower (see the world lens's records).
class EventDetail implements CommissionEventDetail {
  constructor(
    public eventId: number,
    public projectId: number,
    public country: string,
    public monthKey: MonthKey,
    public commission: number,
  ) {}
}

export const pendingCommissionCountryMappings = new Map<string, Promise<NameMapping>>();

const COMMISSION_COLLAPSING = {
  listKey: COMMISSION_COUNTRY_LIST_KEY,
  mappingKey: COMMISSION_COUNTRY_MAPPING_KEY,
  pending: pendingCommissionCountryMappings,
  skipEmptyList: true,
};

// The agency's share of a deal: its percentage of the fee, or of fee plus the
// booker's share when the deal is exclusive.
export function calculateCommission(deal: DealRecord): number {
  const fee = moneyValue(deal.fee);
  const booker = moneyValue(deal.due_to_booker);
  const percentage = moneyValue(deal.bookings_fee_percentage);
  const type = typeof deal.bookings_fee_type === 'string' ? deal.bookings_fee_type.toLowerCase() : '';
  const base = type === 'exclusive' ? fee + booker : fee;
  const commission = (percentage / 100) * base;
  return Number.isFinite(commission) ? commission : 0;
}

// The agency's commission per month over the active events, counting every
// event, with per-event details so that the lens can pin artists and
// countries without asking again.
export class AgencyCommissionService {
  constructor(
    private readonly dataLayer: Pick<
      DataLayerApi,
      'getEventsWithMonthKeys' | 'getDealsByIds' | 'getLocationsByIds' | 'getProjectsByIds'
    >,
  ) {}

  calculateCommission(deal: DealRecord): number {
    return calculateCommission(deal);
  }

  async getCommissionData(filters?: LensFilters | null): Promise<CommissionData> {
    // Only active events count; they are picked out in place rather than copied.
    const { events, monthKeys, coveredMonths } = await readMonthScopedEventMonths(this.dataLayer, filters, {
      refs: ['deal', 'location'],
      activeOnly: true,
    });
    const venues = readRefRecords(events, 'location', (ids) => this.dataLayer.getLocationsByIds(ids), isActive);
    // The countries are asked about as soon as the venues are known, while the deals may still be read.
    const [deals, projects, locations, mapping] = await Promise.all([
      readRefRecords(events, 'deal', (ids) => this.dataLayer.getDealsByIds(ids), isActive),
      this.dataLayer.getProjectsByIds(refPositions(events, 'project', isActive).ids),
      venues,
      venues.then((found) => collapseCountries(countryListOf(found.found), COMMISSION_COLLAPSING)),
    ]);

    const allArtists = projects
      .filter((project) => isNumber(project.id))
      .map((project) => ({
        projectId: project.id as number,
        name: project.title ? String(project.title) : `Project ${project.id}`,
      }))
      .sort((a, b) => compareLocale(a.name, b.name));

    const countryAt = countriesAt(locations.records, mapping);
    const counts = countsMonth(coveredMonths);

    let eventsCount = 0;
    const countries = new Set<string>();
    const sums = new Map<MonthKey, { commission: number; eventCount: number }>();
    const eventDetails: CommissionEventDetail[] = [];
    events.forEach((event, i) => {
      if (!isActive(event)) return;
      eventsCount += 1;
      const eventId = event.id;
      if (!isNumber(eventId)) return;
      const location = locations.positions[i];
      const country = location < 0 ? undefined : countryAt[location];
      if (country) countries.add(country);

      const projectId = event.project?.id;
      const deal = recordOf(deals, i);
      // A deal id of 0 stands for none.
      if (!deal || event.deal?.id === 0 || !isNumber(projectId)) return;
      const key = monthKeys[i];
      if (!counts(key)) return;
      const commission = calculateCommission(deal);
      let sum = sums.get(key);
      if (!sum) {
        sum = { commission: 0, eventCount: 0 };
        sums.set(key, sum);
      }
      sum.commission += commission;
      sum.eventCount += 1;
      eventDetails.push(new EventDetail(eventId, projectId, country ?? UNKNOWN_COUNTRY, key, commission));
    });

    const months = settleCoveredMonths(coveredMonths, sums.keys()).map((key) => ({
      key,
      label: monthLabel(key),
      commission: sums.get(key)?.commission ?? 0,
      eventCount: sums.get(key)?.eventCount ?? 0,
    }));
    return {
      totalCommission: months.reduce((total, month) => total + month.commission, 0),
      months,
      eventsCount,
      maxCommission: months.length > 0 ? Math.max(...months.map((month) => month.commission)) : 0,
      allArtists,
      allCountries: [...countries].sort(compareLocale),
      eventDetails,
    };
  }
}
