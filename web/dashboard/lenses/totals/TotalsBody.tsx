import type { FormattedTotals } from '../../analytics/TotalsFormatter';
import { TotalsBar } from './TotalsBar';
import { totalsBarWidths } from './totalsBars';

export function TotalsBody({ totals }: { totals: FormattedTotals }) {
  const widths = totalsBarWidths(totals);
  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <div className="flex flex-col gap-2">
        <div className="flex items-start justify-between">
          <div className="flex flex-col gap-1">
            <h3 className="font-anon text-xs uppercase text-zinc-400">Net Revenue</h3>
            <p className="font-mono text-[8px] uppercase text-zinc-400">Calculated as due to artist + due to booker</p>
          </div>
          <span className="font-anon text-[10px] uppercase text-zinc-400">{totals.eventsCount} events</span>
        </div>
        <p className="amount-xl">{totals.formattedNetRevenueTotal}</p>
      </div>
      <div className="flex flex-col gap-4">
        <TotalsBar caption="Net Revenue" amount={totals.formattedNetRevenueTotal} widthPercent={widths.net} />
        <TotalsBar caption="Due to Booker" amount={totals.formattedDueToBookerTotal} widthPercent={widths.booker} />
        <TotalsBar caption="Due to Artist" amount={totals.formattedDueToArtistTotal} widthPercent={widths.artist} />
      </div>
    </div>
  );
}
