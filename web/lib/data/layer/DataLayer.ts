import { AppError } from '@/lib/errors/AppError';
import { log } from '@/lib/log';
import { isDateText, monthsInRange, monthWindow, type DateRange, type MonthKey } from '../dates';
import type { DataFilters } from '../filters';
import type { ContactRecord, DealRecord, EventRecord, InvoiceRecord, LocationRecord, ProjectRecord } from '../records';
import { wantedStatuses } from './eventSelection';
import { MonthEvents } from './MonthEvents';
import {
  RangeViews,
  refIdsOf,
  selectEvents,
  selectEventsWithMonthKeys,
  type EventsWithMonthKeys,
  type RangeView,
} from './RangeViews';
import { SharedCache, type LoadNotes } from './SharedCache';

// References of a range's events that a caller goes on to read: asked for
// together with the range's projects (whose archived flag picks the events),
// so that neither read waits for the other. The events of archived projects
// have theirs read too; with `activeOnly`, only those of active events.
export type RangeRef = 'deal' | 'location';

export interface RefReads {
  refs: readonly RangeRef[];
  activeOnly?: boolean;
}

const NO_REF_READS: RefReads = { refs: [] };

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
  getEventsByRange(range?: DateRange | null, reads?: RefReads): Promise<EventRecord[]>;
  getEventsByRangeAndStatus(
    range?: DateRange | null,
    statuses?: readonly string[] | null,
    reads?: RefReads,
  ): Promise<EventRecord[]>;
  getDealsByIds(ids: readonly number[]): Promise<DealRecord[]>;
  getProjectsByIds(ids: readonly number[]): Promise<ProjectRecord[]>;
  getLocationsByIds(ids: readonly number[]): Promise<LocationRecord[]>;
  getInvoicesByIds(ids: readonly number[]): Promise<InvoiceRecord[]>;
  getContactsByIds(ids: readonly number[]): Promise<ContactRecord[]>;
  // The events of getEventsByRangeAndStatus, each with the local month of its start.
  getEventsWithMonthKeys(
    range?: DateRange | null,
    statuses?: readonly string[] | null,
    reads?: RefReads,
  ): Promise<EventsWithMonthKeys>;
  clearAllCaches(): void;
  clearDataCaches(): void;
}

const MONTH_NOTES: LoadNotes<MonthKey> = {
  hit: (key, ageMs) => log.debug(`[DataLayer] Month ${key} cache HIT (age: ${(ageMs / 60_000).toFixed(1)}m)`),
  shared: (key) => log.debug(`[DataLayer] Month ${key} already fetching, deduping request`),
  reading: (key) => log.debug(`[DataLayer] Fetching month ${key} from KEVRA API`),
};

interface RangeRead {
  view: RangeView;
  active: ReadonlySet<unknown> | null;
  wanted: ReadonlySet<string>;
}

// Bounds must name calendar dates: a text the date panel let through with a
// short year would otherwise stand for the current month, or for no bound.
// The message names the bound, not its digits: the lens reads status codes
// such as 500 or 404 out of the text of a failure that has no status.
function checkedBound(text: string | null | undefined, bound: 'start' | 'end'): string | null {
  if (!text) return null;
  if (!isDateText(text)) throw new AppError('invalid-input', `Invalid date range: the ${bound} date is not a date`);
  return text;
}

// Start times of zone-less texts are local, so what was read from them holds
// only in the zone it was read in.
function localTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';
}

// The page-wide caches in front of the agency data service: events by month,
// records by id, shared loads in flight, and a short throttle after failures.
// Each month keeps what range reads need of its events, and the events of the
// last ranges read are kept over those months, so that lenses on one range do
// the work once.
export class DataLayer {
  private readonly months: SharedCache<MonthKey, MonthEvents>;
  private readonly deals: SharedCache<number, DealRecord>;
  private readonly projects: SharedCache<number, ProjectRecord>;
  private readonly locations: SharedCache<number, LocationRecord>;
  private readonly invoices: SharedCache<number, InvoiceRecord>;
  private readonly contacts: SharedCache<number, ContactRecord>;
  private readonly views = new RangeViews();

  readonly api: DataLayerApi;

  constructor(private readonly source: AgencySource) {
    this.months = new SharedCache(async ([key]) => [new MonthEvents(key, await this.readMonth(key))]);
    this.deals = new SharedCache((ids) => source.getDealsByIds(ids));
    this.projects = new SharedCache((ids) => source.getProjectsByIds(ids));
    this.locations = new SharedCache((ids) => source.getLocationsByIds(ids));
    this.invoices = new SharedCache((ids) => source.getInvoicesByIds(ids));
    this.contacts = new SharedCache((ids) => source.getContactsByIds(ids));
    this.api = {
      preloadMonths: (keys) => this.preloadMonths(keys),
      getEventsByRange: (range, reads) => this.getEventsByRangeAndStatus(range, null, reads),
      getEventsByRangeAndStatus: (range, statuses, reads) => this.getEventsByRangeAndStatus(range, statuses, reads),
      getDealsByIds: (ids) => this.deals.getMany(ids),
      getProjectsByIds: (ids) => this.projects.getMany(ids),
      getLocationsByIds: (ids) => this.locations.getMany(ids),
      getInvoicesByIds: (ids) => this.invoices.getMany(ids),
      getContactsByIds: (ids) => this.contacts.getMany(ids),
      getEventsWithMonthKeys: (range, statuses, reads) => this.getEventsWithMonthKeys(range, statuses, reads),
      clearAllCaches: () => this.clearAllCaches(),
      clearDataCaches: () => this.clearDataCaches(),
    };
  }

  async preloadMonths(keys: readonly MonthKey[]): Promise<void> {
    await this.loadMonths(keys);
  }

  getEventsByRange(range?: DateRange | null, reads?: RefReads): Promise<EventRecord[]> {
    return this.getEventsByRangeAndStatus(range, null, reads);
  }

  // The events of the range's months once each, within its days, of projects
  // that are archived exactly false (every event when none names a project),
  // with one of the statuses when any is given.
  async getEventsByRangeAndStatus(
    range?: DateRange | null,
    statuses?: readonly string[] | null,
    reads: RefReads = NO_REF_READS,
  ): Promise<EventRecord[]> {
    const { view, active, wanted } = await this.readRange(range, statuses, reads);
    return selectEvents(view, active, wanted);
  }

  // The month of each event's start was read with its month, once per time zone.
  async getEventsWithMonthKeys(
    range?: DateRange | null,
    statuses?: readonly string[] | null,
    reads: RefReads = NO_REF_READS,
  ): Promise<EventsWithMonthKeys> {
    const { view, active, wanted } = await this.readRange(range, statuses, reads);
    return selectEventsWithMonthKeys(view, active, wanted);
  }

  // Emptied caches and throttles; loads under way finish for those already
  // waiting, while later callers start afresh.
  clearLocalCaches(): void {
    for (const cache of [this.months, this.deals, this.projects, this.locations, this.invoices, this.contacts])
      cache.clear();
    this.views.clear();
  }

  clearDataCaches(): void {
    this.clearLocalCaches();
    this.source.clearDataCache();
  }

  clearAllCaches(): void {
    this.clearLocalCaches();
    this.source.clearCache();
  }

  // Each month, in the order of the keys; fails with the first failure while
  // the other loads go on and fill the cache.
  private loadMonths(keys: readonly MonthKey[]): Promise<MonthEvents[]> {
    return Promise.all(keys.map((key) => this.months.load(key, MONTH_NOTES) as Promise<MonthEvents>));
  }

  // The view of a range with what its events are selected by: the active
  // projects (null when no event names a project) and the wanted statuses.
  // The references asked for are read alongside the projects.
  private async readRange(
    range: DateRange | null | undefined,
    statuses: readonly string[] | null | undefined,
    { refs, activeOnly = false }: RefReads,
  ): Promise<RangeRead> {
    const startDate = checkedBound(range?.startDate, 'start');
    const endDate = checkedBound(range?.endDate, 'end');
    const months = await this.loadMonths(monthsInRange(startDate, endDate));
    const view = this.views.get(months, startDate, endDate, localTimeZone());
    const wanted = wantedStatuses(statuses);
    const refReads = refs.map((ref) =>
      ref === 'deal'
        ? this.deals.getMany(refIdsOf(view, wanted, activeOnly, 'deal'))
        : this.locations.getMany(refIdsOf(view, wanted, activeOnly, 'location')),
    );
    if (view.distinctProjectIds.length === 0) {
      await Promise.all(refReads);
      return { view, active: null, wanted };
    }
    const [projects] = await Promise.all([this.projects.getMany(view.distinctProjectIds), ...refReads]);
    return {
      view,
      active: new Set(projects.filter((project) => project.archived === false).map((project) => project.id)),
      wanted,
    };
  }

  private readMonth(key: MonthKey): Promise<EventRecord[]> {
    const { startDate, endDate } = monthWindow(key);
    return this.source.getEvents({
      start: { field: 'start', operator: 'gte', value: `${startDate}T00:00:00` },
      end: { field: 'start', operator: 'lte', value: `${endDate}T23:59:59` },
    });
  }
}
