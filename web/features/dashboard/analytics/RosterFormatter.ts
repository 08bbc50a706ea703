import { formatCurrency } from './formatters';
import { amountOf } from './money';
import type { RosterSummary } from './RosterService';

export interface FormattedRosterItem {
  projectId: number;
  artist: string;
  revenue: number;
  formattedRevenue: string;
  dueToArtist: number;
  formattedDueToArtist: string;
  dueToArtistPct: string;
}

export interface FormattedRoster {
  items: FormattedRosterItem[];
}

// One decimal, halves upward. The product is first cut to 12 significant
// digits so that 12.25 is not read as 12.2499999...
export function formatPercent(value: number): string {
  const tenths = Math.round(Number((value * 10).toPrecision(12)));
  return `${(tenths / 10).toFixed(1)}%`;
}

export class RosterFormatter {
  static readonly formatCurrency = formatCurrency;

  static formatRoster(summary: RosterSummary): FormattedRoster {
    return {
      items: summary.items.map((item) => {
        const revenue = amountOf(item.revenue);
        const share = amountOf(item.dueToArtist);
        return {
          projectId: item.projectId,
          artist: item.artist,
          revenue,
          formattedRevenue: formatCurrency(revenue),
          dueToArtist: share,
          formattedDueToArtist: formatCurrency(share),
          dueToArtistPct: revenue > 0 ? formatPercent((share / revenue) * 100) : '0.0%',
        };
      }),
    };
  }
}
