'use client';

import { useRef } from 'react';
import type { CommissionMonth } from '../../analytics/AgencyCommissionService';
import { formatCurrency } from '../../analytics/formatters';
import { ChartTable } from '../ChartTable';
import { ChartTooltip } from '../ChartTooltip';
import { useHoverTooltip } from '../deal-types/useHoverTooltip';
import { CommissionColumn } from './CommissionColumn';
import { CommissionTooltipContent } from './CommissionTooltipContent';

export function CommissionChart({ months, maxCommission }: { months: CommissionMonth[]; maxCommission: number }) {
  const chartRef = useRef<HTMLDivElement>(null);
  const { tooltip, onEnter, onMove, onLeave } = useHoverTooltip<CommissionMonth>(chartRef);

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <div className="h-px flex-1 bg-white/10" />
        <span className="rounded-full border border-white/10 px-2 py-0.5 font-anon text-[10px] text-zinc-300">
          {formatCurrency(maxCommission)}
        </span>
        <div className="h-px flex-1 bg-white/10" />
      </div>

      <ChartTable
        caption="Agency commission per month"
        columns={['Month', 'Commission', 'Events']}
        rows={months.map((month) => [month.label, formatCurrency(month.commission), String(month.eventCount)])}
      />
      <div ref={chartRef} aria-hidden className="relative flex gap-2">
        {months.map((month) => (
          <CommissionColumn
            key={month.key}
            month={month}
            maxCommission={maxCommission}
            onPointerEnter={onEnter}
            onPointerMove={onMove}
            onPointerLeave={onLeave}
          />
        ))}
        {tooltip.item && (
          <ChartTooltip x={tooltip.x} y={tooltip.y} chartWidth={tooltip.chartWidth} visible={tooltip.visible}>
            <CommissionTooltipContent month={tooltip.item} />
          </ChartTooltip>
        )}
      </div>

      <div className="flex items-center gap-2 font-anon text-[10px] text-zinc-400 uppercase">
        <span>{months[0].label}</span>
        <div className="h-px flex-1 bg-white/10" />
        <span>{months[months.length - 1].label}</span>
      </div>
    </div>
  );
}
