// The six text fields of the date panel and the rules that read them.
// Kept free of React so the rules can be checked as tables.

export type DateFieldName = 'startDay' | 'startMonth' | 'startYear' | 'endDay' | 'endMonth' | 'endYear';
export type DateFields = Record<DateFieldName, string>;
export type DateSide = 'start' | 'end';
export type Completeness = 'empty' | 'partial' | 'complete';

// Also the order in which a filled field hands the focus on.
export const FIELD_ORDER: readonly DateFieldName[] = [
  'startDay',
  'startMonth',
  'startYear',
  'endDay',
  'endMonth',
  'endYear',
];

export const SIDE_FIELDS: Record<DateSide, readonly [DateFieldName, DateFieldName, DateFieldName]> = {
  start: ['startDay', 'startMonth', 'startYear'],
  end: ['endDay', 'endMonth', 'endYear'],
};

export const FIELD_MAX_LENGTH: Record<DateFieldName, number> = {
  startDay: 2,
  startMonth: 2,
  startYear: 4,
  endDay: 2,
  endMonth: 2,
  endYear: 4,
};

export const MAX_RANGE_MONTHS = 6;
export const RANGE_TOO_LONG_MESSAGE = 'Max range is 6 months';

export const EMPTY_FIELDS: DateFields = {
  startDay: '',
  startMonth: '',
  startYear: '',
  endDay: '',
  endMonth: '',
  endYear: '',
};

// Digits only, never longer than the field allows.
export function sanitizeField(name: DateFieldName, raw: string): string {
  return raw.replace(/\D/g, '').slice(0, FIELD_MAX_LENGTH[name]);
}

// The field that takes the focus once `name` is full, or null for the last one.
export function nextField(name: DateFieldName): DateFieldName | null {
  return FIELD_ORDER[FIELD_ORDER.indexOf(name) + 1] ?? null;
}

// Splits YYYY-MM-DD as written, so a short year comes back as it was typed.
function partsOf(date: string | null | undefined): [string, string, string] {
  if (!date) return ['', '', ''];
  const [year = '', month = '', day = ''] = date.split('-');
  return [year, month, day];
}

export function fieldsFromDates(startDate: string | null | undefined, endDate: string | null | undefined): DateFields {
  const [startYear, startMonth, startDay] = partsOf(startDate);
  const [endYear, endMonth, endDay] = partsOf(endDate);
  return { startDay, startMonth, startYear, endDay, endMonth, endYear };
}

export function completeness(fields: DateFields, side: DateSide): Completeness {
  const filled = SIDE_FIELDS[side].filter((name) => fields[name] !== '').length;
  return filled === 0 ? 'empty' : filled === 3 ? 'complete' : 'partial';
}

export function hasAnyText(fields: DateFields): boolean {
  return FIELD_ORDER.some((name) => fields[name] !== '');
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// Pure calendar arithmetic: no Date object, so no time zone can shift it.
function isCheckableDate(year: string, month: string, day: string): boolean {
  if (year.length !== 4) return false;
  const y = Number(year);
  const m = Number(month);
  const d = Number(day);
  if (m < 1 || m > 12 || d < 1) return false;
  const days = m === 2 && isLeapYear(y) ? 29 : DAYS_IN_MONTH[m - 1];
  return d <= days;
}

// Months from the earlier date's month to the later one's, both included, on
// the typed year and month; null when the range check does not apply (a date
// missing or partial, a year of other than four digits, a date that does not exist).
export function rangeSpanMonths(fields: DateFields): number | null {
  if (completeness(fields, 'start') !== 'complete' || completeness(fields, 'end') !== 'complete') return null;
  if (!isCheckableDate(fields.startYear, fields.startMonth, fields.startDay)) return null;
  if (!isCheckableDate(fields.endYear, fields.endMonth, fields.endDay)) return null;
  const startIndex = Number(fields.startYear) * 12 + Number(fields.startMonth);
  const endIndex = Number(fields.endYear) * 12 + Number(fields.endMonth);
  // The earlier date never has the later month, so either order gives the same span.
  return Math.abs(endIndex - startIndex) + 1;
}

export function isRangeTooLong(fields: DateFields): boolean {
  const span = rangeSpanMonths(fields);
  return span !== null && span > MAX_RANGE_MONTHS;
}

export function dateRangeMessage(fields: DateFields): string | null {
  if (isRangeTooLong(fields)) return RANGE_TOO_LONG_MESSAGE;
  if (completeness(fields, 'start') === 'partial') return 'Complete start date (DD MM YYYY)';
  if (completeness(fields, 'end') === 'partial') return 'Complete end date (DD MM YYYY)';
  return null;
}

export function canSubmit(fields: DateFields): boolean {
  const start = completeness(fields, 'start');
  const end = completeness(fields, 'end');
  if (start === 'partial' || end === 'partial') return false;
  return (start === 'complete' || end === 'complete') && !isRangeTooLong(fields);
}

// Year as typed; month and day padded to two digits. Null for an empty date.
export function dateText(fields: DateFields, side: DateSide): string | null {
  if (completeness(fields, side) !== 'complete') return null;
  const [day, month, year] = SIDE_FIELDS[side].map((name) => fields[name]);
  return `${year}-${month.padStart(2, '0')}-${day.padStart(2, '0')}`;
}

// What "Submit" hands on: the dates in the order typed, never swapped.
export function submittedRange(fields: DateFields): { startDate: string | null; endDate: string | null } {
  return { startDate: dateText(fields, 'start'), endDate: dateText(fields, 'end') };
}

export type EnterAction = { kind: 'submit' } | { kind: 'focus'; field: DateFieldName } | { kind: 'none' };

export function enterAction(fields: DateFields): EnterAction {
  if (canSubmit(fields)) return { kind: 'submit' };
  for (const side of ['start', 'end'] as const) {
    if (completeness(fields, side) === 'partial') {
      const field = SIDE_FIELDS[side].find((name) => fields[name] === '');
      if (field) return { kind: 'focus', field };
    }
  }
  return { kind: 'none' };
}
