import type { CommissionMonth } from '../../analytics/AgencyCommissionService';
import { formatCurrency } from '../../analytics/formatters';

export function CommissionTooltipContent({ month }: { month: CommissionMonth }) {
  return (
    <div className="flex flex-col gap-1.5 font-anon text-[10px]">
      <span className="text-zinc-300 uppercase">{month.label}</span>
      <hr className="border-white/10" />
      <div className="flex items-center justify-between gap-4">
        <span className="text-zinc-300">Commission</span>
        <span className="text-white">{formatCurrency(month.commission)}</span>
      </div>
      <div className="flex items-center justify-between gap-4">
        <span className="text-zinc-300">Events</span>
        <span className="text-white">{month.eventCount}</span>
      </div>
    </div>
  );
}
