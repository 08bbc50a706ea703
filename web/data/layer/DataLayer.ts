import { monthsInRange, monthWindow, type DateRange, type MonthKey } from '../dates';
import type { DataFilters } from '../filters';
import type {
  ContactRecord,
  DealRecord,
  EventRecord,
  InvoiceRecord,
  LocationRecord,
  ProjectRecord,
} from '../records';
import {
  dropRepeatedEvents,
  eventsWithinDates,
  eventsWithStatus,
  projectIdOf,
} from './eventSelection';
import { FAILURE_THROTTLE_MS, isFresh, isThrottled, THROTTLED_MESSAGE } from './freshness';
import { RecordCache } from './RecordCache';

// What the data layer needs of the agency data service.
export interface AgencySource {
  getEvents(filters?: DataFilters): Promise<EventRecord[]>;
  getDealsByIds(ids: readonly number[]): Promise<(DealRecord | null)[]>;
  getProjectsByIds(ids: readonly number[]): Promise<(ProjectRecord | null)[]>;
  getLocationsByIds(ids: readonly number[]): Promise<(LocationRecord | null)[]>;
  getInvoicesByIds(ids: readonly number[]): Promise<(InvoiceRecord | null)[]>;
  getContactsByIds(ids: readonly number[]): Promise<(ContactRecord | null)[]>;
  clearCache(): void;
  clearDataCache(): void;
}

// The value of useDataLayer.
export interface DataLayerApi {
  preloadMonths(keys: readonly MonthKey[]): Promise<void>;
  getEventsByRange(range?: DateRange | null): Promise<EventRecord[]>;
  getEventsByRangeAndStatus(range?: DateRange | null, statuses?: readonly string[] | null): Promise<EventRecord[]>;
  getDealsByIds(ids: readonly number[]): Promise<DealRecord[]>;
  getProjectsByIds(ids: readonly number[]): Promise<ProjectRecord[]>;
  getLocationsByIds(ids: readonly number[]): Promise<LocationRecord[]>;
  getInvoicesByIds(ids: readonly number[]): Promise<InvoiceRecord[]>;
  getContactsByIds(ids: readonly number[]): Promise<ContactRecord[]>;
  clearAllCaches(): void;
  clearDataCaches(): void;
}

interface MonthEntry {
  events: EventRecord[];
  fetchedAt: number;
}

// The page-wide caches in front of the agency data service: events by month,
// records by id, shared loads in flight, and a short throttle after failures.
export class DataLayer {
  private months = new Map<MonthKey, MonthEntry>();
  private monthLoads = new Map<MonthKey, Promise<EventRecord[]>>();
  private monthThrottle = new Map<MonthKey, number>();
  private generation = 0;
  private readonly deals: RecordCache<DealRecord>;
  private readonly projects: RecordCache<ProjectRecord>;
  private readonly locations: RecordCache<LocationRecord>;
  private readonly invoices: RecordCache<InvoiceRecord>;
  private readonly contacts: RecordCache<ContactRecord>;
  private seen: { userId: string | null; ownerId: string | null } | null = null;

  readonly api: DataLayerApi;

  constructor(private readonly source: AgencySource) {
    this.deals = new RecordCache((ids) => source.getDealsByIds(ids));
    this.projects = new RecordCache((ids) => source.getProjectsByIds(ids));
    this.locations = new RecordCache((ids) => source.getLocationsByIds(ids));
    this.invoices = new RecordCache((ids) => source.getInvoicesByIds(ids));
    this.contacts = new RecordCache((ids) => source.getContactsByIds(ids));
    this.api = {
      preloadMonths: (keys) => this.preloadMonths(keys),
      getEventsByRange: (range) => this.getEventsByRange(range),
      getEventsByRangeAndStatus: (range, statuses) => this.getEventsByRangeAndStatus(range, statuses),
      getDealsByIds: (ids) => this.deals.get(ids),
      getProjectsByIds: (ids) => this.projects.get(ids),
      getLocationsByIds: (ids) => this.locations.get(ids),
      getInvoicesByIds: (ids) => this.invoices.get(ids),
      getContactsByIds: (ids) => this.contacts.get(ids),
      clearAllCaches: () => this.clearAllCaches(),
      clearDataCaches: () => this.clearDataCaches(),
    };
  }

  async preloadMonths(keys: readonly MonthKey[]): Promise<void> {
    await this.loadMonths(keys);
  }

  async getEventsByRange(range?: DateRange | null): Promise<EventRecord[]> {
    const startDate = range?.startDate || null;
    const endDate = range?.endDate || null;
    const perMonth = await this.loadMonths(monthsInRange(startDate, endDate));
    let events = dropRepeatedEvents(perMonth.flat());
    if (startDate || endDate) events = eventsWithinDates(events, startDate, endDate);

    const projectIds = [...new Set(events.map(projectIdOf).filter((id): id is number => id !== undefined))];
    if (projectIds.length === 0) return events;
    const projects = await this.projects.get(projectIds);
    const active = new Set(projects.filter((p) => p.archived === false).map((p) => p.id));
    return events.filter((event) => active.has(projectIdOf(event)));
  }

  async getEventsByRangeAndStatus(
    range?: DateRange | null,
    statuses?: readonly string[] | null,
  ): Promise<EventRecord[]> {
    return eventsWithStatus(await this.getEventsByRange(range), statuses);
  }

  // Emptied caches and throttles; loads under way finish for those already
  // waiting, while later callers start afresh.
  clearLocalCaches(): void {
    this.generation += 1;
    this.months = new Map();
    this.monthLoads = new Map();
    this.monthThrottle = new Map();
    for (const cache of [this.deals, this.projects, this.locations, this.invoices, this.contacts]) cache.clear();
  }

  clearDataCaches(): void {
    this.clearLocalCaches();
    this.source.clearDataCache();
  }

  clearAllCaches(): void {
    this.clearLocalCaches();
    this.source.clearCache();
  }

  // Follows the signed-in user and the owner of the selected KEVRA
  // integration: a new owner or a new user means other data.
  followIdentity(userId: string | null, ownerId: string | null): void {
    this.seen ??= { userId, ownerId };
    if (ownerId !== this.seen.ownerId && this.seen.ownerId !== null) this.clearLocalCaches();
    this.seen.ownerId = ownerId;
    if (!userId) {
      this.clearAllCaches();
      this.seen.userId = null;
    } else if (userId !== this.seen.userId) {
      this.clearLocalCaches();
      this.seen.userId = userId;
    }
  }

  // Each month's events, in the order of the keys; fails with the first failure
  // while the other loads go on and fill the cache.
  private loadMonths(keys: readonly MonthKey[]): Promise<EventRecord[][]> {
    return Promise.all(keys.map((key) => this.loadMonth(key)));
  }

  private loadMonth(key: MonthKey): Promise<EventRecord[]> {
    const now = Date.now();
    if (isThrottled(this.monthThrottle.get(key), now)) return Promise.reject(new Error(THROTTLED_MESSAGE));

    const entry = this.months.get(key);
    if (isFresh(entry, now)) {
      console.log(`[DataLayer] Month ${key} cache HIT (age: ${((now - entry.fetchedAt) / 60_000).toFixed(1)}m)`);
      return Promise.resolve(entry.events);
    }
    const underWay = this.monthLoads.get(key);
    if (underWay) {
      console.log(`[DataLayer] Month ${key} already fetching, deduping request`);
      return underWay;
    }

    const { startDate, endDate } = monthWindow(key);
    console.log(`[DataLayer] Fetching month ${key} from KEVRA API`);
    const generation = this.generation;
    const current = () => generation === this.generation;
    const load: Promise<EventRecord[]> = this.source
      .getEvents({
        start: { field: 'start', operator: 'gte', value: `${startDate}T00:00:00` },
        end: { field: 'start', operator: 'lte', value: `${endDate}T23:59:59` },
      })
      .then(
        (events) => {
          if (current()) this.months.set(key, { events, fetchedAt: Date.now() });
          return events;
        },
        (error: unknown) => {
          if (current()) this.monthThrottle.set(key, Date.now() + FAILURE_THROTTLE_MS);
          throw error;
        },
      )
      .finally(() => {
        if (this.monthLoads.get(key) === load) this.monthLoads.delete(key);
      });
    this.monthLoads.set(key, load);
    return load;
  }
}

