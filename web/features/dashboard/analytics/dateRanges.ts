import {
  addMonths,
  currentMonth,
  daysInMonth,
  formatDateText,
  monthOfDateText,
  monthSpan,
  parseMonthKey,
  type DateRange,
  type MonthKey,
} from '@/lib/data/dates';

export { monthKey } from '@/lib/data/dates';
export type { DateRange, MonthKey };

const MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function firstDay({ year, month }: { year: number; month: number }): string {
  return formatDateText(year, month, 1);
}

function lastDay({ year, month }: { year: number; month: number }): string {
  return formatDateText(year, month, daysInMonth(year, month));
}

export function getCurrentMonthRange(): DateRange {
  const month = currentMonth();
  return { startDate: firstDay(month), endDate: lastDay(month) };
}

// The previous, current and next local month.
export function getDefaultThreeMonthRange(): { startDate: string; endDate: string; keys: MonthKey[] } {
  const month = currentMonth();
  const previous = addMonths(month, -1);
  const next = addMonths(month, 1);
  return { startDate: firstDay(previous), endDate: lastDay(next), keys: monthSpan(previous, next) };
}

// "Sep 2025".
export function monthLabel(key: MonthKey): string {
  const { year, month } = parseMonthKey(key);
  return `${MONTH_NAMES[month - 1]} ${year}`;
}

// Every month named by the two date texts, both included; empty when the start is later.
export function enumerateMonthKeys(startDate: string, endDate: string): MonthKey[] {
  const from = monthOfDateText(startDate);
  const to = monthOfDateText(endDate);
  return from && to ? monthSpan(from, to) : [];
}

// Labels of the months of a period; a missing bound stands for the current month.
export function getMonthLabels(startDate?: string | null, endDate?: string | null): string[] {
  const today = currentMonth();
  const from = (startDate && monthOfDateText(startDate)) || today;
  const to = (endDate && monthOfDateText(endDate)) || today;
  return monthSpan(from, to).map(monthLabel);
}
