import type { DealRecord } from '@/lib/data/records';

// A money field's numeric value: the number, or the number its text spells;
// missing, null, empty or non-numeric counts 0.
export function moneyValue(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0;
  if (typeof value !== 'string' || value.trim() === '') return 0;
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

// Missing or non-numeric amounts count 0 wherever a lens adds, compares or divides.
export function amountOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function netRevenue(deal: DealRecord | null | undefined): number {
  if (!deal) return 0;
  return moneyValue(deal.due_to_artist) + moneyValue(deal.due_to_booker);
}
