import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { formatCurrency } from '../../analytics/formatters';
import { StatusMark } from '../../chrome/StatusMark';
import { amountOf } from '../../analytics/money';

const TOOLTIP_LINES = [
  { status: 'interest', label: 'Interest' },
  { status: 'option', label: 'Option' },
  { status: 'confirmed', label: 'Confirmed' },
  { status: 'cancelled', label: 'Cancelled' },
] as const;

export function DealTypesTooltipContent({ row }: { row: MonthlyStatusRevenue }) {
  return (
    <div className="flex flex-col gap-1.5 font-anon text-[10px]">
      <span className="uppercase text-zinc-300">{row.label}</span>
      <hr className="border-white/10" />
      {TOOLTIP_LINES.map(({ status, label }) => (
        <div key={status} className="flex items-center justify-between gap-4">
          <span className="flex items-center gap-2 text-zinc-300">
            <StatusMark status={status} />
            {label}
          </span>
          <span className="text-white">{formatCurrency(amountOf(row[status]))}</span>
        </div>
      ))}
      <hr className="border-white/10" />
      <div className="flex items-center justify-between gap-4 font-bold uppercase text-white">
        <span>Total</span>
        <span>{formatCurrency(amountOf(row.total))}</span>
      </div>
    </div>
  );
}
