import type { FormattedTotals } from '../../analytics/TotalsFormatter';
import { LensHeadline } from '../shared/LensHeadline';
import { TotalsBar } from './TotalsBar';
import { totalsBarWidths } from './totalsBars';

export function TotalsBody({ totals }: { totals: FormattedTotals }) {
  const widths = totalsBarWidths(totals);
  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <LensHeadline heading="Net Revenue" eventsCount={totals.eventsCount} amount={totals.formattedNetRevenueTotal} />
      <div className="flex flex-col gap-4">
        <TotalsBar caption="Net Revenue" amount={totals.formattedNetRevenueTotal} widthPercent={widths.net} />
        <TotalsBar caption="Due to Booker" amount={totals.formattedDueToBookerTotal} widthPercent={widths.booker} />
        <TotalsBar caption="Due to Artist" amount={totals.formattedDueToArtistTotal} widthPercent={widths.artist} />
      </div>
    </div>
  );
}
