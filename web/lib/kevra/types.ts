// Shapes of the "kevra-fetch" server function: what the page sends and what it answers.

export const KEVRA_RESOURCES = [
  'deals',
  'events',
  'projects',
  'locations',
  'contacts',
  'contracts',
  'invoices',
  'advancing',
  'travels',
] as const;

export type KevraResource = (typeof KEVRA_RESOURCES)[number];

export type KevraQueryValue = string | string[];
export type KevraQuery = Record<string, KevraQueryValue>;

// An open KEVRA record; the transport reads nothing but `id`.
export interface KevraRecord {
  id?: unknown;
  [field: string]: unknown;
}

export interface KevraPagination {
  page?: number | null;
  next?: number | null;
  next_url?: string | null;
}

export interface KevraPage {
  data?: unknown;
  pagination?: KevraPagination | null;
}

export interface KevraRequest {
  resource: KevraResource;
  id?: string;
  query?: KevraQuery;
}

// Sends one query and yields the decoded answer: a page, a bare list or a record.
export type PageFunction = (query: KevraQuery) => Promise<unknown>;
