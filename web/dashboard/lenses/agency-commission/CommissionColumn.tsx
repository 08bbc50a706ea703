import type { PointerEvent } from 'react';
import type { CommissionMonth } from '../../analytics/AgencyCommissionService';
import { CommissionFilters } from '../../analytics/CommissionFilters';
import { formatCurrency } from '../../analytics/formatters';
import { commissionColumn } from './commissionChart';

const BAR_GRADIENT = 'linear-gradient(to top, #00bb7f, #00d294)';

export interface CommissionColumnProps {
  month: CommissionMonth;
  maxCommission: number;
  onPointerEnter: (month: CommissionMonth, event: PointerEvent) => void;
  onPointerMove: (event: PointerEvent) => void;
  onPointerLeave: () => void;
}

export function CommissionColumn({ month, maxCommission, onPointerEnter, onPointerMove, onPointerLeave }: CommissionColumnProps) {
  const column = commissionColumn(month, maxCommission);
  return (
    <div className="flex min-w-0 flex-1 flex-col items-center gap-2">
      <div
        data-testid="commission-column"
        className="relative h-72 w-full rounded-sm bg-white/5"
        onPointerEnter={(event) => onPointerEnter(month, event)}
        onPointerMove={onPointerMove}
        onPointerLeave={onPointerLeave}
      >
        <div
          data-testid="commission-bar"
          className="absolute inset-x-0 bottom-0 rounded-sm"
          style={{ height: `${column.barPercent}%`, backgroundImage: BAR_GRADIENT }}
        />
        {column.showsAmount && (
          <span
            className="absolute inset-x-0 truncate text-center font-anon text-[9px] text-white/50"
            style={{ bottom: `calc(${column.barPercent}% + 0.25rem)` }}
          >
            {formatCurrency(month.commission)}
          </span>
        )}
      </div>
      <span className="font-anon text-[10px] text-zinc-400 uppercase">{CommissionFilters.getMonthInitial(month.label)}</span>
    </div>
  );
}
