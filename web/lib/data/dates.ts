// Calendar dates and month keys in the user's local time. A YYYY-MM-DD text
// names a calendar date wherever the user is; windows are built from local
// year, month and day, never from UTC instants.

export type MonthKey = string;

export interface DateRange {
  startDate: string | null;
  endDate: string | null;
}

export interface CalendarMonth {
  year: number;
  month: number; // 1..12
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function formatDateText(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, '0')}-${pad2(month)}-${pad2(day)}`;
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(year: number, month: number): number {
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  return month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
}

// The year and month written in a date text (YYYY-MM-DD), or null.
export function monthOfDateText(text: string): CalendarMonth | null {
  const match = /^(\d{4})-(\d{2})/.exec(text);
  if (!match) return null;
  const month = Number(match[2]);
  return month >= 1 && month <= 12 ? { year: Number(match[1]), month } : null;
}

export function currentMonth(now: Date = new Date()): CalendarMonth {
  return { year: now.getFullYear(), month: now.getMonth() + 1 };
}

export function addMonths({ year, month }: CalendarMonth, delta: number): CalendarMonth {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

export function compareMonths(a: CalendarMonth, b: CalendarMonth): number {
  return a.year !== b.year ? a.year - b.year : a.month - b.month;
}

export function toMonthKey({ year, month }: CalendarMonth): MonthKey {
  return `${String(year).padStart(4, '0')}-${pad2(month)}`;
}

export function parseMonthKey(key: MonthKey): CalendarMonth {
  const [year, month] = key.split('-').map(Number);
  return { year, month };
}

// Month key of a local date-time, or null when it cannot be read.
export function monthKey(dateTime: Date | string | null | undefined): MonthKey | null {
  const date = typeof dateTime === 'string' ? parseDateTime(dateTime) : dateTime;
  if (!date || Number.isNaN(date.getTime())) return null;
  return toMonthKey(currentMonth(date));
}

// Every month from `from` to `to`, both included; empty when `from` is later.
export function monthSpan(from: CalendarMonth, to: CalendarMonth): MonthKey[] {
  const keys: MonthKey[] = [];
  for (let m = from; compareMonths(m, to) <= 0; m = addMonths(m, 1)) keys.push(toMonthKey(m));
  return keys;
}

export function monthWindow(key: MonthKey): { startDate: string; endDate: string } {
  const { year, month } = parseMonthKey(key);
  return {
    startDate: formatDateText(year, month, 1),
    endDate: formatDateText(year, month, daysInMonth(year, month)),
  };
}

// The months a range covers. Without dates: the previous, current and next
// month; a missing bound stands for the current month.
export function monthsInRange(startDate?: string | null, endDate?: string | null): MonthKey[] {
  const today = currentMonth();
  if (!startDate && !endDate) return monthSpan(addMonths(today, -1), addMonths(today, 1));
  const from = (startDate && monthOfDateText(startDate)) || today;
  const to = (endDate && monthOfDateText(endDate)) || today;
  return monthSpan(from, to);
}

// A calendar date written YYYY-MM-DD: a four-digit year, and a month and day
// that exist in it.
export function isDateText(text: unknown): text is string {
  const match = typeof text === 'string' ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(text) : null;
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Local midnight of a date text, or 23:59:59 of it with `endOfDay`.
export function localDayBound(text: string, endOfDay: boolean): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return endOfDay ? new Date(year, month - 1, day, 23, 59, 59, 0) : new Date(year, month - 1, day, 0, 0, 0, 0);
}

const ISO_DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$/i;

// An ISO 8601 date or date-time; a text without a zone offset is local time.
export function parseDateTime(value: unknown): Date | null {
  if (typeof value !== 'string') return null;
  const m = ISO_DATE_TIME.exec(value.trim());
  if (!m) return null;
  // Read once per event on every range read: no intermediate arrays.
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  const hour = m[4] === undefined ? 0 : Number(m[4]);
  const minute = m[5] === undefined ? 0 : Number(m[5]);
  const second = m[6] === undefined ? 0 : Number(m[6]);
  const ms = m[7] ? Math.floor(Number(`0.${m[7]}`) * 1000) : 0;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 24 || minute > 59 || second > 60) {
    return null;
  }
  const zone = m[8];
  if (!zone) return new Date(year, month - 1, day, hour, minute, second, ms);
  const utc = Date.UTC(year, month - 1, day, hour, minute, second, ms);
  if (zone.toUpperCase() === 'Z') return new Date(utc);
  const sign = zone[0] === '-' ? -1 : 1;
  const digits = zone.slice(1).replace(':', '');
  const offsetMinutes = Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2) || 0);
  return new Date(utc - sign * offsetMinutes * 60_000);
}
