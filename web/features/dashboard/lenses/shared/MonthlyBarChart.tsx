'use client';

import { useRef, type CSSProperties, type ReactNode } from 'react';
import { cn } from '@/ui/cn';
import { formatCurrency } from '../../analytics/formatters';
import { ChartTable } from './ChartTable';
import { ChartTooltip } from './ChartTooltip';
import { monthBar } from './monthBar';
import { useHoverTooltip } from './useHoverTooltip';

interface Month {
  key: string;
  label: string;
}

export interface MonthlyBarChartProps<M extends Month> {
  months: readonly M[];
  // The amount of the highest bar, named by the pill over the chart.
  scale: number;
  valueOf: (month: M) => number;
  initialOf: (month: M) => string;
  // The figures again, as a table that only screen readers meet.
  table: { caption: string; columns: string[]; row: (month: M) => string[] };
  tooltip: (month: M) => ReactNode;
  columnTestId: string;
  // The bar of one month: its box, and what it holds (the stacked statuses).
  bar: { className?: string; style?: CSSProperties; testId?: string; content?: (month: M) => ReactNode };
}

// One column per month of equal width, each bar its share of the scale, with
// a tooltip after the pointer has rested on a column.
export function MonthlyBarChart<M extends Month>({
  months,
  scale,
  valueOf,
  initialOf,
  table,
  tooltip: tooltipContent,
  columnTestId,
  bar,
}: MonthlyBarChartProps<M>) {
  const chartRef = useRef<HTMLDivElement>(null);
  const { tooltip, onEnter, onMove, onLeave, onFocusItem, onBlurItem } = useHoverTooltip<M>(chartRef);

  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <div className="h-px flex-1 bg-white/10" />
        <span className="rounded-full border border-white/10 px-2 py-0.5 font-anon text-[10px] text-zinc-300">
          {formatCurrency(scale)}
        </span>
        <div className="h-px flex-1 bg-white/10" />
      </div>

      <ChartTable caption={table.caption} columns={table.columns} rows={months.map(table.row)} />
      <div ref={chartRef} className="relative flex gap-2">
        {months.map((month) => {
          const value = valueOf(month);
          const { percent, showsAmount } = monthBar(value, scale);
          const [heading, ...figures] = table.row(month);
          return (
            <div key={month.key} className="flex min-w-0 flex-1 flex-col items-center gap-2">
              {/* Reached by Tab too: the focus shows the month's tooltip, and names its figures. */}
              <div
                data-testid={columnTestId}
                role="img"
                tabIndex={0}
                aria-label={`${heading}: ${figures.map((figure, i) => `${table.columns[i + 1]} ${figure}`).join(', ')}`}
                className="relative h-72 w-full rounded-sm bg-white/5"
                onPointerEnter={(event) => onEnter(month, event)}
                onPointerMove={onMove}
                onPointerLeave={onLeave}
                onFocus={(event) => onFocusItem(month, event.currentTarget)}
                onBlur={onBlurItem}
              >
                <div
                  data-testid={bar.testId}
                  className={cn('absolute inset-x-0 bottom-0 rounded-sm', bar.className)}
                  style={{ height: `${percent}%`, ...bar.style }}
                >
                  {bar.content?.(month)}
                </div>
                {showsAmount && (
                  <span
                    className="absolute inset-x-0 truncate text-center font-anon text-[9px] text-white/50"
                    style={{ bottom: `calc(${percent}% + 0.25rem)` }}
                  >
                    {formatCurrency(value)}
                  </span>
                )}
              </div>
              <span aria-hidden className="font-anon text-[10px] text-zinc-400 uppercase">
                {initialOf(month)}
              </span>
            </div>
          );
        })}
        {tooltip.item && (
          <ChartTooltip x={tooltip.x} y={tooltip.y} chartWidth={tooltip.chartWidth} visible={tooltip.visible}>
            {tooltipContent(tooltip.item)}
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
