import type { FormattedTotals } from '../../analytics/TotalsFormatter';
import { amountOf } from '../../analytics/money';

export interface TotalsBarWidths {
  net: number;
  booker: number;
  artist: number;
}

function shareOf(part: unknown, whole: number): number {
  if (!(whole > 0)) return 0;
  return Math.min(100, Math.max(0, (amountOf(part) / whole) * 100));
}

// Bar widths in percent of the net revenue; with no positive net revenue
// there is nothing to split, so every bar is empty.
export function totalsBarWidths(
  totals: Pick<FormattedTotals, 'numericNetRevenueTotal' | 'numericDueToBookerTotal' | 'numericDueToArtistTotal'>,
): TotalsBarWidths {
  const net = amountOf(totals.numericNetRevenueTotal);
  return {
    net: net > 0 ? 100 : 0,
    booker: shareOf(totals.numericDueToBookerTotal, net),
    artist: shareOf(totals.numericDueToArtistTotal, net),
  };
}
