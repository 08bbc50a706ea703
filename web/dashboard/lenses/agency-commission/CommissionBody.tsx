import type { FilteredCommissionData } from '../../analytics/CommissionFilters';
import { formatCurrency } from '../../analytics/formatters';
import { CommissionChart } from './CommissionChart';

export function CommissionBody({ view }: { view: FilteredCommissionData }) {
  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-col gap-2">
        <div className="flex items-start justify-between">
          <div className="flex flex-col gap-1">
            <h3 className="font-mono text-[10px] text-zinc-400 uppercase">Total Booking Agency Commissions</h3>
            <p className="font-mono text-[8px] text-zinc-400 uppercase">Calculated as gross fee * commission percentage</p>
          </div>
          <span className="font-anon text-[10px] text-zinc-400 uppercase">{`${view.filteredEventsCount} events`}</span>
        </div>
        <p className="amount-xl">{formatCurrency(view.filteredTotalCommission)}</p>
      </div>
      {view.months.length === 0 ? (
        <p className="font-anon text-xs text-zinc-400 uppercase">No data for selected period.</p>
      ) : (
        <CommissionChart months={view.months} maxCommission={view.maxCommission} />
      )}
    </div>
  );
}
