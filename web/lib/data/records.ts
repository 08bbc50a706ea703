import type { KevraRecord } from '@/lib/kevra/types';

// KEVRA records as "kevra-fetch" delivers them: open objects with KEVRA's
// field names, passed on with every member they carry.

export interface IdRef {
  id?: unknown;
  [field: string]: unknown;
}

export interface EventRecord extends KevraRecord {
  id?: unknown;
  title?: string;
  start?: string;
  status?: string;
  active?: boolean;
  project?: IdRef | null;
  deal?: IdRef | null;
  location?: IdRef | null;
}

export type MoneyValue = number | string | null | undefined;

export interface DealRecord extends KevraRecord {
  currency?: string | null;
  due_to_artist?: MoneyValue;
  due_to_booker?: MoneyValue;
  fee?: MoneyValue;
  ticket_price?: MoneyValue;
  ticket_price_gross?: MoneyValue;
  venue_costs?: MoneyValue;
  bookings_fee_vat?: MoneyValue;
  commission_amount?: MoneyValue;
  withholding_tax?: MoneyValue;
  bookings_fee_percentage?: MoneyValue;
  bookings_fee_type?: string | null;
}

export interface ProjectRecord extends KevraRecord {
  title?: string;
  archived?: boolean;
}

export interface LocationRecord extends KevraRecord {
  title?: string;
  city?: string;
  country?: string;
  latitude?: number | string | null;
  longitude?: number | string | null;
}

export type ContactRecord = KevraRecord;
export type ContractRecord = KevraRecord;
export type InvoiceRecord = KevraRecord;
export type AdvancingRecord = KevraRecord;
export type TravelRecord = KevraRecord;
