const EURO = new Intl.NumberFormat('en-US', {
  style: 'currency',
  currency: 'EUR',
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});

// Whole euros, halves away from zero: €1,235, -€1,235; a negative amount that
// rounds to zero keeps its sign (-€0).
export function formatCurrency(amount: number): string {
  return EURO.format(amount === 0 ? 0 : amount);
}

// The calendar date a YYYY-MM-DD text names, in the user's locale (March 1, 2025).
export function formatLongDate(dateText: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dateText);
  if (!match) return dateText;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return date.toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' });
}

// The formatters of the analytics name the one currency format above.
export class ChartFormatter {
  static readonly formatCurrency = formatCurrency;
}
