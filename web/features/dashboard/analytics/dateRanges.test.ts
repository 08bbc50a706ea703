import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { restoreTimeZoneAfterEach, TIME_ZONES, switchTimeZone } from '@/lib/data/test-support/timeZone';
import {
  enumerateMonthKeys,
  getCurrentMonthRange,
  getDefaultThreeMonthRange,
  getMonthLabels,
  monthKey,
  monthLabel,
} from './dateRanges';
import { formatLongDate } from './formatters';

restoreTimeZoneAfterEach();

describe.each(TIME_ZONES)('analytics calendar in %s', (zone) => {
  beforeEach(() => {
    switchTimeZone(zone);
    vi.useFakeTimers({ toFake: ['Date'] });
  });
  afterEach(() => vi.useRealTimers());

  // Local midnight of the first is the previous day in UTC east of Greenwich.
  it.each([
    [[2024, 1, 1, 0, 0], { startDate: '2024-02-01', endDate: '2024-02-29' }],
    [[2025, 1, 28, 23, 59], { startDate: '2025-02-01', endDate: '2025-02-28' }],
    [[2025, 3, 1, 0, 0], { startDate: '2025-04-01', endDate: '2025-04-30' }],
  ])('current month of local %j', (parts, expected) => {
    vi.setSystemTime(new Date(...(parts as [number, number, number, number, number])));
    expect(getCurrentMonthRange()).toEqual(expected);
  });

  it.each([
    [[2025, 0, 15], { startDate: '2024-12-01', endDate: '2025-02-28', keys: ['2024-12', '2025-01', '2025-02'] }],
    [[2025, 11, 3], { startDate: '2025-11-01', endDate: '2026-01-31', keys: ['2025-11', '2025-12', '2026-01'] }],
    [[2024, 2, 31], { startDate: '2024-02-01', endDate: '2024-04-30', keys: ['2024-02', '2024-03', '2024-04'] }],
  ])('default three months around local %j', (parts, expected) => {
    vi.setSystemTime(new Date(...(parts as [number, number, number])));
    expect(getDefaultThreeMonthRange()).toEqual(expected);
  });

  it('month labels of a period, also for the first of a month', () => {
    vi.setSystemTime(new Date(2025, 6, 10));
    expect(getMonthLabels('2025-03-01', '2025-05-31')).toEqual(['Mar 2025', 'Apr 2025', 'May 2025']);
    expect(getMonthLabels(null, null)).toEqual(['Jul 2025']);
    expect(getMonthLabels('2025-06-30', null)).toEqual(['Jun 2025', 'Jul 2025']);
  });

  // The test runs in the en-US default locale.
  it('long date of the calendar day a text names', () => {
    expect(formatLongDate('2025-03-01')).toBe('March 1, 2025');
    expect(formatLongDate('2024-12-31')).toBe('December 31, 2024');
  });
});

describe('month keys', () => {
  it.each([
    ['2025-11-15', '2026-02-01', ['2025-11', '2025-12', '2026-01', '2026-02']],
    ['2026-02-01', '2025-11-15', []],
    ['2025-03-02', '2025-03-30', ['2025-03']],
  ])('enumerateMonthKeys %s to %s', (start, end, keys) => {
    expect(enumerateMonthKeys(start, end)).toEqual(keys);
  });

  it('labels and keys', () => {
    expect(monthKey(new Date(2025, 8, 5))).toBe('2025-09');
    expect(monthLabel('2025-09')).toBe('Sep 2025');
    expect(monthLabel('2025-01')).toBe('Jan 2025');
  });

  it('leaves a text that names no date as it is', () => {
    expect(formatLongDate('not a date')).toBe('not a date');
  });
});
