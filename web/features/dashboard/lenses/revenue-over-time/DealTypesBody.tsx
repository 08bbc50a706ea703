'use client';

import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { formatCurrency } from '../../analytics/formatters';
import { cn } from '@/ui/cn';
import { amountOf } from '../../analytics/money';
import { LensHeadline } from '../shared/LensHeadline';
import { MonthlyBarChart } from '../shared/MonthlyBarChart';
import { DealTypesTooltipContent } from './DealTypesTooltipContent';
import { monthInitial, SEGMENT_STATUSES, statusSegments, type DealTypesData } from './dealTypesChart';

const TABLE = {
  caption: 'Net revenue per month by event status',
  columns: ['Month', 'Confirmed', 'Option', 'Interest', 'Cancelled', 'Total'],
  row: (row: MonthlyStatusRevenue) => [
    row.label,
    ...SEGMENT_STATUSES.map((status) => formatCurrency(amountOf(row[status]))),
    formatCurrency(amountOf(row.total)),
  ],
};

// The stack of a month, confirmed at the bottom.
const STACK = {
  className: 'flex flex-col-reverse overflow-hidden',
  content: (row: MonthlyStatusRevenue) =>
    statusSegments(row).map((segment) => (
      <div
        key={segment.status}
        className={cn(`gradient-${segment.status}`, segment.edged && 'border-t border-white')}
        style={{ height: `${segment.percent}%` }}
      />
    )),
};

export function DealTypesBody({ data }: { data: DealTypesData }) {
  const { rows, maxTotal, grandTotal } = data;

  if (rows.length === 0) {
    return <p className="px-8 py-6 font-anon text-xs uppercase text-zinc-400">No data for selected period.</p>;
  }

  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <LensHeadline heading="Total Net Revenue" amount={formatCurrency(grandTotal)} />

      <MonthlyBarChart
        months={rows}
        scale={maxTotal}
        valueOf={(row) => amountOf(row.total)}
        initialOf={(row) => monthInitial(row.key)}
        table={TABLE}
        tooltip={(row) => <DealTypesTooltipContent row={row} />}
        columnTestId="deal-types-column"
        bar={STACK}
      />
    </div>
  );
}
