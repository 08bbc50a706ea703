'use client';

import { useRef } from 'react';
import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { formatCurrency } from '../../analytics/formatters';
import { ChartTable } from '../ChartTable';
import { ChartTooltip } from '../ChartTooltip';
import { DealTypesColumn } from './DealTypesColumn';
import { DealTypesTooltipContent } from './DealTypesTooltipContent';
import { amountOf, SEGMENT_STATUSES, type DealTypesData } from './dealTypesChart';
import { useHoverTooltip } from './useHoverTooltip';

export function DealTypesBody({ data }: { data: DealTypesData }) {
  const chartRef = useRef<HTMLDivElement>(null);
  const { tooltip, onEnter, onMove, onLeave } = useHoverTooltip<MonthlyStatusRevenue>(chartRef);
  const { rows, maxTotal, grandTotal } = data;

  if (rows.length === 0) {
    return <p className="px-8 py-6 font-anon text-xs uppercase text-zinc-400">No data for selected period.</p>;
  }

  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <div className="flex flex-col gap-2">
        <div className="flex flex-col gap-1">
          <h3 className="font-anon text-xs uppercase text-zinc-400">Total Net Revenue</h3>
          <p className="font-mono text-[8px] uppercase text-zinc-400">Calculated as due to artist + due to booker</p>
        </div>
        <p className="amount-xl">{formatCurrency(grandTotal)}</p>
      </div>

      <div className="flex flex-col gap-2">
        <div className="flex items-center gap-2">
          <div className="h-px flex-1 bg-white/10" />
          <span className="rounded-full border border-white/10 px-2 py-0.5 font-anon text-[10px] text-zinc-300">
            {formatCurrency(maxTotal)}
          </span>
          <div className="h-px flex-1 bg-white/10" />
        </div>

        <ChartTable
          caption="Net revenue per month by event status"
          columns={['Month', 'Confirmed', 'Option', 'Interest', 'Cancelled', 'Total']}
          rows={rows.map((row) => [
            row.label,
            ...SEGMENT_STATUSES.map((status) => formatCurrency(amountOf(row[status]))),
            formatCurrency(amountOf(row.total)),
          ])}
        />
        <div ref={chartRef} aria-hidden className="relative flex gap-2">
          {rows.map((row) => (
            <DealTypesColumn
              key={row.key}
              row={row}
              maxTotal={maxTotal}
              onPointerEnter={onEnter}
              onPointerMove={onMove}
              onPointerLeave={onLeave}
            />
          ))}
          {tooltip.item && (
            <ChartTooltip x={tooltip.x} y={tooltip.y} chartWidth={tooltip.chartWidth} visible={tooltip.visible}>
              <DealTypesTooltipContent row={tooltip.item} />
            </ChartTooltip>
          )}
        </div>

        <div className="flex items-center gap-2 font-anon text-[10px] uppercase text-zinc-400">
          <span>{rows[0].label}</span>
          <div className="h-px flex-1 bg-white/10" />
          <span>{rows[rows.length - 1].label}</span>
        </div>
      </div>
    </div>
  );
}
