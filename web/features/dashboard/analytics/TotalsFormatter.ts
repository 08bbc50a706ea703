import { formatCurrency } from './formatters';
import type { RevenueTotals } from './TotalsService';

export interface FormattedTotals {
  formattedNetRevenueTotal: string;
  formattedDueToBookerTotal: string;
  formattedDueToArtistTotal: string;
  eventsCount: number;
  numericNetRevenueTotal: number;
  numericDueToBookerTotal: number;
  numericDueToArtistTotal: number;
}

export class TotalsFormatter {
  static readonly formatCurrency = formatCurrency;

  static formatTotals(totals: RevenueTotals): FormattedTotals {
    return {
      formattedNetRevenueTotal: formatCurrency(totals.netRevenueTotal),
      formattedDueToBookerTotal: formatCurrency(totals.dueToBookerTotal),
      formattedDueToArtistTotal: formatCurrency(totals.dueToArtistTotal),
      eventsCount: totals.eventsCount,
      numericNetRevenueTotal: totals.netRevenueTotal,
      numericDueToBookerTotal: totals.dueToBookerTotal,
      numericDueToArtistTotal: totals.dueToArtistTotal,
    };
  }
}
