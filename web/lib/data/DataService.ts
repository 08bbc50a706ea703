import { APP_UUID } from '@/lib/settings';
import { batchFetchByIds } from '@/lib/kevra/batchFetchByIds';
import { invokeKevra } from '@/lib/kevra/invokeKevra';
import { AppError } from '@/lib/errors/AppError';
import { log } from '@/lib/log';
import { paginateKevraResourceAhead } from '@/lib/kevra/paginateKevraResourceAhead';
import type { KevraQuery, KevraRecord, KevraResource, PageFunction } from '@/lib/kevra/types';
import { normalizeDealsToEUR, normalizeDealToEUR, type RatesAsked } from './eur/dealToEUR';
import { fetchEurRates } from './eur/fetchEurRates';
import { withRatesAhead } from './eur/ratesAhead';
import { FX_TTL_MS, FxRateCache, type FxRate } from './eur/FxRateCache';
import { convertFiltersToQuery, type DataFilters } from './filters';
import type {
  AdvancingRecord,
  ContactRecord,
  ContractRecord,
  DealRecord,
  EventRecord,
  InvoiceRecord,
  LocationRecord,
  ProjectRecord,
  TravelRecord,
} from './records';

export const LIST_PAGE_SIZE = 200;
// Reads by id after a failed batch: a few at a time, never one burst per id.
export const PER_ID_FALLBACK_CONCURRENCY = 4;

// Contacts and invoices do not fall back to reads by id when a batch fails.
const NO_PER_ID_FALLBACK: ReadonlySet<KevraResource> = new Set(['contacts', 'invoices']);

// The page's one agency data service: whose KEVRA data is read, and the reads
// of the nine resources over "kevra-fetch". Deals leave it in EUR.
export class DataService {
  private static instance: DataService | null = null;

  static getInstance(): DataService {
    DataService.instance ??= new DataService();
    return DataService.instance;
  }

  userId: string | null = null;
  appId: string;
  integrationOwnerUserId: string | null = null;
  readonly FX_TTL_MS = FX_TTL_MS;
  private readonly fx = new FxRateCache(fetchEurRates);

  private constructor() {
    this.appId = APP_UUID;
    if (!this.appId) log.warn('DataService initialized without APP_UUID');
  }

  get fxRates(): Map<string, FxRate> {
    return this.fx.rates;
  }

  get fxPending(): Map<string, Promise<void>> {
    return this.fx.pending;
  }

  setAuthContext(userId: string | null, appId?: string | null, ownerUserId?: string | null): void {
    this.userId = userId;
    if (appId) this.appId = appId;
    this.integrationOwnerUserId = ownerUserId ?? null;
  }

  clearCache(): void {
    this.userId = null;
    this.integrationOwnerUserId = null;
    this.clearDataCache();
  }

  clearDataCache(): void {
    this.fx.clear();
  }

  getEffectiveUserId(): string {
    return this.integrationOwnerUserId || this.userId || '';
  }

  convertFiltersToQuery(filters?: DataFilters | null): KevraQuery | undefined {
    return convertFiltersToQuery(filters);
  }

  ensureFxRates(codes: readonly unknown[]): Promise<void> {
    return this.fx.ensure(codes);
  }

  normalizeDealToEUR(deal: DealRecord): Promise<DealRecord> {
    return normalizeDealToEUR(deal, this.fx);
  }

  getDeals = (filters?: DataFilters) => this.list<DealRecord>('deals', filters);
  getDealById = async (id: number) => {
    const deal = await this.one<DealRecord>('deals', 'deal', id);
    return deal ? this.normalizeDealToEUR(deal) : null;
  };
  getDealsByIds = (ids: readonly number[]) => this.many<DealRecord>('deals', 'deal', ids);

  getEvents = (filters?: DataFilters) => this.list<EventRecord>('events', filters);
  getEventById = (id: number) => this.one<EventRecord>('events', 'event', id);
  getEventsByIds = (ids: readonly number[]) => this.many<EventRecord>('events', 'event', ids);

  getProjects = (filters?: DataFilters) => this.list<ProjectRecord>('projects', filters);
  getProjectById = (id: number) => this.one<ProjectRecord>('projects', 'project', id);
  getProjectsByIds = (ids: readonly number[]) => this.many<ProjectRecord>('projects', 'project', ids);

  getLocations = (filters?: DataFilters) => this.list<LocationRecord>('locations', filters);
  getLocationById = (id: number) => this.one<LocationRecord>('locations', 'location', id);
  getLocationsByIds = (ids: readonly number[]) => this.many<LocationRecord>('locations', 'location', ids);

  getContacts = (filters?: DataFilters) => this.list<ContactRecord>('contacts', filters);
  getContactById = (id: number) => this.one<ContactRecord>('contacts', 'contact', id);
  getContactsByIds = (ids: readonly number[]) => this.many<ContactRecord>('contacts', 'contact', ids);

  getContracts = (filters?: DataFilters) => this.list<ContractRecord>('contracts', filters);
  getContractById = (id: number) => this.one<ContractRecord>('contracts', 'contract', id);
  getContractsByIds = (ids: readonly number[]) => this.many<ContractRecord>('contracts', 'contract', ids);

  getInvoices = async (filters?: DataFilters) => {
    log.debug('[DataService] getInvoices query:', convertFiltersToQuery(filters));
    const invoices = await this.list<InvoiceRecord>('invoices', filters);
    log.debug('[DataService] getInvoices fetched:', invoices.length, 'invoices');
    return invoices;
  };
  getInvoiceById = (id: number) => this.one<InvoiceRecord>('invoices', 'invoice', id);
  getInvoicesByIds = (ids: readonly number[]) => this.many<InvoiceRecord>('invoices', 'invoice', ids);

  getAdvancing = (filters?: DataFilters) => this.list<AdvancingRecord>('advancing', filters);
  getAdvancingById = (id: number) => this.one<AdvancingRecord>('advancing', 'advancing', id);
  getAdvancingByIds = (ids: readonly number[]) => this.many<AdvancingRecord>('advancing', 'advancing', ids);

  getTravel = (filters?: DataFilters) => this.list<TravelRecord>('travels', filters);
  getTravelById = (id: number) => this.one<TravelRecord>('travels', 'travel', id);
  getTravelsByIds = (ids: readonly number[]) => this.many<TravelRecord>('travels', 'travel', ids);

  getEventsByProjectIds = (projectIds: readonly number[], filters?: DataFilters) =>
    this.listForProjects<EventRecord>('events', projectIds, filters);
  getTravelsByProjectIds = (projectIds: readonly number[], filters?: DataFilters) =>
    this.listForProjects<TravelRecord>('travels', projectIds, filters);

  // The effective user id is read for every request, so pages that go out
  // after a change of owner carry the new owner.
  private invoke(resource: KevraResource, request: { id?: string; query?: KevraQuery }): Promise<unknown> {
    return invokeKevra(this.getEffectiveUserId(), this.appId, { resource, ...request });
  }

  private async list<T>(resource: KevraResource, filters?: DataFilters, extra?: KevraQuery): Promise<T[]> {
    const base = convertFiltersToQuery(filters);
    const query = extra ? { ...(base ?? {}), ...extra } : base;
    const records = await paginateKevraResourceAhead(
      query,
      (page) => this.invoke(resource, { query: page }),
      LIST_PAGE_SIZE,
    );
    return records as T[];
  }

  private async listForProjects<T>(resource: KevraResource, projectIds: readonly number[], filters?: DataFilters) {
    if (!projectIds || projectIds.length === 0) return [];
    return this.list<T>(resource, filters, { 'project_id[]': projectIds.map(String) });
  }

  // One record by id; answers null for a missing record and for a failure.
  private async one<T>(resource: KevraResource, noun: string, id: number): Promise<T | null> {
    try {
      return await this.readOne<T>(resource, id);
    } catch (error) {
      log.error(`Failed to fetch ${noun} ${id}:`, error);
      return null;
    }
  }

  private async readOne<T>(resource: KevraResource, id: number): Promise<T | null> {
    const record = await this.invoke(resource, { id: String(id) });
    return record === undefined || record === null || record === '' ? null : (record as T);
  }

  // One entry per input id, in input order: the record, or null when it does
  // not exist. Fails when the records could not be read, so that callers can
  // tell a failure from an absence.
  private async many<T>(resource: KevraResource, noun: string, ids: readonly number[]): Promise<(T | null)[]> {
    if (!ids || ids.length === 0) return [];
    let found: Map<unknown, KevraRecord>;
    const pages: PageFunction = (page) => this.invoke(resource, { query: page });
    const deals = resource === 'deals' ? withRatesAhead(pages, this.fx) : null;
    try {
      found = await batchFetchByIds(ids, deals?.fetchPage ?? pages);
    } catch (error) {
      if (NO_PER_ID_FALLBACK.has(resource)) {
        log.error(`Batched ${resource} fetch failed:`, error);
        throw error;
      }
      log.warn(`Batched ${resource} fetch failed, falling back to per-id:`, error);
      const fallback = await this.readEachId(resource, noun, ids);
      if (!fallback) throw error;
      found = fallback;
    }
    if (deals) found = await this.convertDeals(found, deals.started());
    return ids.map((id) => (found.get(id) as T | undefined) ?? null);
  }

  // Distinct ids, a few at a time. A 404 means the record does not exist; any
  // other failure stops the fallback, which then gives up with null.
  private async readEachId(
    resource: KevraResource,
    noun: string,
    ids: readonly number[],
  ): Promise<Map<unknown, KevraRecord> | null> {
    const queue = [...new Set(ids)];
    const found = new Map<unknown, KevraRecord>();
    let next = 0;
    let failed = false;
    const worker = async () => {
      while (!failed && next < queue.length) {
        const id = queue[next++];
        try {
          const record = await this.readOne<KevraRecord>(resource, id);
          if (record) found.set(id, record);
        } catch (error) {
          if (error instanceof AppError && error.status === 404) continue;
          log.error(`Failed to fetch ${noun} ${id}:`, error);
          failed = true;
        }
      }
    };
    await Promise.all(Array.from({ length: Math.min(PER_ID_FALLBACK_CONCURRENCY, queue.length) }, worker));
    return failed ? null : found;
  }

  // All deals of a read are converted together: one rate request for all their
  // currencies, mostly the one started when the read's first deals arrived.
  private async convertDeals(
    found: Map<unknown, KevraRecord>,
    ratesAhead: RatesAsked | undefined,
  ): Promise<Map<unknown, KevraRecord>> {
    const entries = [...found];
    const converted = await normalizeDealsToEUR(
      entries.map(([, deal]) => deal as DealRecord),
      this.fx,
      ratesAhead,
    );
    return new Map(entries.map(([id], i) => [id, converted[i]]));
  }
}
