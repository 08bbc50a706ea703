import type { CommissionMonth } from '../../analytics/AgencyCommissionService';
import { CommissionFilters, type FilteredCommissionData } from '../../analytics/CommissionFilters';
import { formatCurrency } from '../../analytics/formatters';
import { LensHeadline } from '../shared/LensHeadline';
import { MonthlyBarChart } from '../shared/MonthlyBarChart';
import { CommissionTooltipContent } from './CommissionTooltipContent';

const TABLE = {
  caption: 'Agency commission per month',
  columns: ['Month', 'Commission', 'Events'],
  row: (month: CommissionMonth) => [month.label, formatCurrency(month.commission), String(month.eventCount)],
};
const BAR = {
  style: { backgroundImage: 'linear-gradient(to top, #00bb7f, #00d294)' },
  testId: 'commission-bar',
};

export function CommissionBody({ view }: { view: FilteredCommissionData }) {
  return (
    <div className="flex flex-col gap-6">
      <LensHeadline
        heading="Total Booking Agency Commissions"
        headingClassName="font-mono text-[10px]"
        explanation="Calculated as gross fee * commission percentage"
        eventsCount={view.filteredEventsCount}
        amount={formatCurrency(view.filteredTotalCommission)}
      />
      {view.months.length === 0 ? (
        <p className="font-anon text-xs text-zinc-400 uppercase">No data for selected period.</p>
      ) : (
        // The bars of pinned views keep the unfiltered scale.
        <MonthlyBarChart
          months={view.months}
          scale={view.maxCommission}
          valueOf={(month) => month.commission}
          initialOf={(month) => CommissionFilters.getMonthInitial(month.label)}
          table={TABLE}
          tooltip={(month) => <CommissionTooltipContent month={month} />}
          columnTestId="commission-column"
          bar={BAR}
        />
      )}
    </div>
  );
}
