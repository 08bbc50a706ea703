import type { DealRecord } from '../records';
import type { FxRateCache } from './FxRateCache';
import { toNumber } from './toNumber';

// A rate request already made for a read, and the codes it asked for.
export interface RatesAsked {
  request: Promise<void>;
  codes: ReadonlySet<string>;
}

// The money members of a deal, in the order they are converted.
export const MONEY_MEMBERS = [
  'due_to_artist',
  'due_to_booker',
  'ticket_price',
  'fee',
  'venue_costs',
  'ticket_price_gross',
  'bookings_fee_vat',
  'commission_amount',
  'withholding_tax',
] as const;

export function dealCurrency(deal: DealRecord): string {
  const code = deal.currency === undefined || deal.currency === null ? '' : String(deal.currency).toUpperCase();
  return code === '' ? 'EUR' : code;
}

// A copy of the deal with its money in EUR. ticket_price_gross stays a text,
// as KEVRA delivers it.
export function convertDeal(deal: DealRecord, eurPer: number): DealRecord {
  const copy: DealRecord = { ...deal };
  for (const member of MONEY_MEMBERS) {
    const value = toNumber(deal[member]);
    if (value === undefined) continue;
    const euros = value * eurPer;
    copy[member] = member === 'ticket_price_gross' ? String(euros) : euros;
  }
  copy.currency = 'EUR';
  return copy;
}

// Conversion never stands in the way of a read: a deal without a usable rate,
// or whose rate request failed, passes on unchanged.
export async function normalizeDealToEUR(deal: DealRecord, rates: FxRateCache): Promise<DealRecord> {
  try {
    const code = dealCurrency(deal);
    if (code === 'EUR') return deal;
    await rates.ensure([code]);
    const eurPer = rates.rates.get(code)?.eurPer;
    if (eurPer === undefined || !(eurPer > 0)) return deal;
    return convertDeal(deal, eurPer);
  } catch {
    return deal;
  }
}

// The deals of one read in EUR: the rates of all their currencies are asked
// for in one request (after `ahead`, a rate request the read made early, for
// the codes it did not ask), then each deal is converted as normalizeDealToEUR
// does (EUR deals untouched, a deal without a usable rate or after a failed
// rate request passed on unchanged), without asking again for a rate an
// answer left out.
export async function normalizeDealsToEUR(
  deals: readonly DealRecord[],
  rates: FxRateCache,
  ahead?: RatesAsked,
): Promise<DealRecord[]> {
  try {
    await ahead?.request;
    await rates.ensure(deals.map(dealCurrency).filter((code) => !ahead?.codes.has(code)));
  } catch {
    return [...deals];
  }
  return deals.map((deal) => {
    const code = dealCurrency(deal);
    const eurPer = code === 'EUR' ? undefined : rates.rates.get(code)?.eurPer;
    return eurPer !== undefined && eurPer > 0 ? convertDeal(deal, eurPer) : deal;
  });
}
