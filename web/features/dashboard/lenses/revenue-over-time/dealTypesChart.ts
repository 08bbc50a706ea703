import type { MonthlyStatusRevenue } from '../../analytics/MonthlyStatusRevenueService';
import { amountOf } from '../../analytics/money';

export interface DealTypesData {
  rows: MonthlyStatusRevenue[];
  maxTotal: number;
  grandTotal: number;
}

// Stacked from the bottom up in this order.
export const SEGMENT_STATUSES = ['confirmed', 'option', 'interest', 'cancelled'] as const;
export type SegmentStatus = (typeof SEGMENT_STATUSES)[number];

// A segment thinner than this gets no white top edge (it would be all edge).
const EDGE_MIN_PERCENT = 1;

export interface ColumnSegment {
  status: SegmentStatus;
  percent: number;
  edged: boolean;
}

export function toDealTypesData(rows: MonthlyStatusRevenue[]): DealTypesData {
  const totals = rows.map((row) => amountOf(row.total));
  return {
    rows,
    maxTotal: Math.max(0, ...totals),
    grandTotal: totals.reduce((sum, total) => sum + total, 0),
  };
}

// Each segment is its status's share of the month's stack. Statuses outside
// the four leave the top of the stack empty; a negative amount (a refund
// month) draws nothing rather than an invalid height.
export function statusSegments(row: MonthlyStatusRevenue): ColumnSegment[] {
  const total = amountOf(row.total);
  return SEGMENT_STATUSES.map((status) => {
    const percent = total !== 0 ? Math.max(0, (amountOf(row[status]) / total) * 100) : 0;
    return { status, percent, edged: percent > EDGE_MIN_PERCENT };
  });
}

// "M" for "2025-03": the first letter of the en-US short month name.
export function monthInitial(key: string): string {
  const [year, month] = key.split('-').map(Number);
  const name = new Date(year, month - 1, 1).toLocaleString('en-US', { month: 'short' });
  return name.charAt(0).toUpperCase();
}
