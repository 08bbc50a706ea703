import type { PointerEvent } from 'react';
import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { formatCurrency } from '../../analytics/formatters';
import { cn } from '@/shared/ui/cn';
import { dealTypesColumn, monthInitial } from './dealTypesChart';

export interface DealTypesColumnProps {
  row: MonthlyStatusRevenue;
  maxTotal: number;
  onPointerEnter: (row: MonthlyStatusRevenue, event: PointerEvent) => void;
  onPointerMove: (event: PointerEvent) => void;
  onPointerLeave: () => void;
}

export function DealTypesColumn({ row, maxTotal, onPointerEnter, onPointerMove, onPointerLeave }: DealTypesColumnProps) {
  const column = dealTypesColumn(row, maxTotal);
  return (
    <div className="flex min-w-0 flex-1 flex-col items-center gap-2">
      <div
        data-testid="deal-types-column"
        className="relative h-72 w-full rounded-sm bg-white/5"
        onPointerEnter={(event) => onPointerEnter(row, event)}
        onPointerMove={onPointerMove}
        onPointerLeave={onPointerLeave}
      >
        <div
          className="absolute inset-x-0 bottom-0 flex flex-col-reverse overflow-hidden rounded-sm"
          style={{ height: `${column.stackPercent}%` }}
        >
          {column.segments.map((segment) => (
            <div
              key={segment.status}
              className={cn(`gradient-${segment.status}`, segment.edged && 'border-t border-white')}
              style={{ height: `${segment.percent}%` }}
            />
          ))}
        </div>
        {column.showsAmount && (
          <span
            className="absolute inset-x-0 truncate text-center font-anon text-[9px] text-white/50"
            style={{ bottom: `calc(${column.stackPercent}% + 0.25rem)` }}
          >
            {formatCurrency(row.total)}
          </span>
        )}
      </div>
      <span className="font-anon text-[10px] uppercase text-zinc-400">{monthInitial(row.key)}</span>
    </div>
  );
}
