import { beforeEach, describe, expect, it } from 'vitest';
import { restoreTimeZoneAfterEach, TIME_ZONES, switchTimeZone } from '@/lib/data/test-support/timeZone';
import {
  canSubmit,
  dateRangeMessage,
  EMPTY_FIELDS,
  enterAction,
  fieldsFromDates,
  rangeSpanMonths,
  sanitizeField,
  submittedRange,
  type DateFields,
} from './dateFields';

// "DD MM YYYY" for each side; "" leaves that side empty.
function typed(start: string, end: string): DateFields {
  const [startDay = '', startMonth = '', startYear = ''] = start ? start.split(' ') : [];
  const [endDay = '', endMonth = '', endYear = ''] = end ? end.split(' ') : [];
  return { startDay, startMonth, startYear, endDay, endMonth, endYear };
}

restoreTimeZoneAfterEach();

describe.each(TIME_ZONES)('date panel range check in %s', (zone) => {
  beforeEach(() => switchTimeZone(zone));

  it.each([
    ['01 01 2025', '30 06 2025', 6, null, true],
    ['01 01 2025', '01 07 2025', 7, 'Max range is 6 months', false],
    ['15 08 2025', '10 03 2025', 6, null, true],
    ['15 08 2025', '28 02 2025', 7, 'Max range is 6 months', false],
    ['01 11 2025', '30 04 2026', 6, null, true],
    ['31 12 2024', '01 06 2025', 7, 'Max range is 6 months', false],
    ['29 02 2024', '31 12 2025', 23, 'Max range is 6 months', false],
  ])('%s to %s spans %s months', (start, end, span, message, submittable) => {
    const fields = typed(start, end);
    expect(rangeSpanMonths(fields)).toBe(span);
    expect(dateRangeMessage(fields)).toBe(message);
    expect(canSubmit(fields)).toBe(submittable);
  });

  // Such dates pass the panel unchecked; the data layer refuses them.
  it.each([
    ['short year', '01 01 25', '31 12 2025'],
    ['no such day', '31 02 2025', '31 12 2025'],
    ['no 29 February in 2025', '29 02 2025', '31 12 2025'],
    ['month 13', '01 13 2025', '01 01 2026'],
    ['day 0', '00 01 2025', '31 12 2025'],
  ])('%s skips the range check', (_case, start, end) => {
    const fields = typed(start, end);
    expect(rangeSpanMonths(fields)).toBeNull();
    expect(dateRangeMessage(fields)).toBeNull();
    expect(canSubmit(fields)).toBe(true);
  });
});

describe('date panel completeness and output', () => {
  it.each([
    ['both empty', '', '', null, false],
    ['only a start date', '01 03 2025', '', null, true],
    ['only an end date', '', '31 03 2025', null, true],
    ['start partial', '01 03', '31 03 2025', 'Complete start date (DD MM YYYY)', false],
    ['end partial', '01 03 2025', '31', 'Complete end date (DD MM YYYY)', false],
    ['both partial', '01', '31', 'Complete start date (DD MM YYYY)', false],
  ])('%s', (_case, start, end, message, submittable) => {
    const fields = typed(start, end);
    expect(dateRangeMessage(fields)).toBe(message);
    expect(canSubmit(fields)).toBe(submittable);
  });

  it.each([
    ['pads day and month', typed('1 3 2025', ''), { startDate: '2025-03-01', endDate: null }],
    [
      'keeps a reversed range as typed',
      typed('15 08 2025', '10 03 2025'),
      { startDate: '2025-08-15', endDate: '2025-03-10' },
    ],
    ['keeps the year as typed', typed('5 1 25', '7 2 0025'), { startDate: '25-01-05', endDate: '0025-02-07' }],
    ['an empty side is null', typed('', '31 12 2025'), { startDate: null, endDate: '2025-12-31' }],
  ])('submit %s', (_case, fields, expected) => {
    expect(submittedRange(fields)).toEqual(expected);
  });

  it('fields come back from the dates as written', () => {
    expect(fieldsFromDates('2025-03-01', null)).toEqual({
      ...EMPTY_FIELDS,
      startDay: '01',
      startMonth: '03',
      startYear: '2025',
    });
    expect(fieldsFromDates(null, '25-01-05')).toEqual({ ...EMPTY_FIELDS, endDay: '05', endMonth: '01', endYear: '25' });
  });

  it.each([
    ['startDay', '0a5', '05'],
    ['startDay', '12x3', '12'],
    ['endYear', '20-25', '2025'],
    ['endYear', ' 202512', '2025'],
    ['startMonth', 'ab', ''],
  ] as const)('%s keeps digits of %j as %j', (name, raw, expected) => {
    expect(sanitizeField(name, raw)).toBe(expected);
  });

  it.each([
    ['submits when enabled', typed('01 03 2025', ''), { kind: 'submit' }],
    ['first empty start field', typed('01  2025', '31 03 2025'), { kind: 'focus', field: 'startMonth' }],
    ['start before end', typed('01', '31'), { kind: 'focus', field: 'startMonth' }],
    ['first empty end field', typed('01 03 2025', ' 03 '), { kind: 'focus', field: 'endDay' }],
    ['nothing when too long', typed('01 01 2025', '01 12 2025'), { kind: 'none' }],
    ['nothing when empty', typed('', ''), { kind: 'none' }],
  ])('Enter: %s', (_case, fields, expected) => {
    expect(enterAction(fields)).toEqual(expected);
  });
});
