import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isDateText, monthKey, monthsInRange, monthWindow, parseDateTime } from './dates';
import { restoreTimeZoneAfterEach, TIME_ZONES, switchTimeZone } from './test-support/timeZone';

restoreTimeZoneAfterEach();

describe.each(TIME_ZONES)('month calendar in %s', (zone) => {
  beforeEach(() => switchTimeZone(zone));
  afterEach(() => vi.useRealTimers());

  it.each([
    ['2024-02', '2024-02-01', '2024-02-29'],
    ['2025-02', '2025-02-01', '2025-02-28'],
    ['2025-03', '2025-03-01', '2025-03-31'], // spring forward in Europe and the US
    ['2025-04', '2025-04-01', '2025-04-30'], // Santiago and Sydney fall back
    ['2024-09', '2024-09-01', '2024-09-30'], // Santiago skips midnight on the 8th
    ['2025-10', '2025-10-01', '2025-10-31'],
    ['2025-12', '2025-12-01', '2025-12-31'],
  ])('window of %s is %s to %s', (key, startDate, endDate) => {
    expect(monthWindow(key)).toEqual({ startDate, endDate });
  });

  it.each([
    ['2025-03-10', '2025-05-20', ['2025-03', '2025-04', '2025-05']],
    ['2025-11-15', '2026-02-01', ['2025-11', '2025-12', '2026-01', '2026-02']],
    ['2025-03-01', '2025-03-01', ['2025-03']],
    ['2025-03-31', '2025-04-01', ['2025-03', '2025-04']],
    ['2025-05-01', '2025-03-31', []],
  ])('months of %s to %s', (start, end, expected) => {
    expect(monthsInRange(start, end)).toEqual(expected);
  });

  it.each([
    [null, null, ['2024-12', '2025-01', '2025-02']],
    ['2024-11-20', null, ['2024-11', '2024-12', '2025-01']],
    [null, '2025-03-02', ['2025-01', '2025-02', '2025-03']],
    ['2025-02-01', null, []],
  ])('open bounds stand for the current month: %s to %s', (start, end, expected) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 0, 15, 0, 30));
    expect(monthsInRange(start, end)).toEqual(expected);
  });

  it('month key of a local date-time', () => {
    expect(monthKey(new Date(2025, 8, 5))).toBe('2025-09');
    expect(monthKey('2025-03-31T23:59:59')).toBe('2025-03');
    expect(monthKey('2025-04-01T00:00:00')).toBe('2025-04');
    expect(monthKey('not a date')).toBeNull();
  });
});

describe('parseDateTime', () => {
  beforeEach(() => switchTimeZone('Europe/Berlin'));

  // Expected instants are built inside the test, once the zone is set.
  it.each([
    ['2025-03-05T20:00:00', () => new Date(2025, 2, 5, 20, 0, 0).getTime()],
    ['2025-03-05 20:00', () => new Date(2025, 2, 5, 20, 0, 0).getTime()],
    ['2025-03-05', () => new Date(2025, 2, 5).getTime()],
    ['2025-03-05T20:00:00.250', () => new Date(2025, 2, 5, 20, 0, 0, 250).getTime()],
    ['2025-03-05T20:00:00Z', () => Date.UTC(2025, 2, 5, 20)],
    ['2025-03-05T20:00:00.123456Z', () => Date.UTC(2025, 2, 5, 20, 0, 0, 123)],
    ['2025-03-05T20:00:00+02:00', () => Date.UTC(2025, 2, 5, 18)],
    ['2025-03-05T20:00:00-0530', () => Date.UTC(2025, 2, 6, 1, 30)],
  ])('%s', (text, expected) => {
    expect(parseDateTime(text)?.getTime()).toBe(expected());
  });

  it.each([[''], ['soon'], ['2025-13-01T00:00:00'], ['2025-02-30'], [null], [1741204800000]])(
    'cannot read %s',
    (value) => {
      expect(parseDateTime(value)).toBeNull();
    },
  );
});

describe('isDateText', () => {
  it.each([
    ['2025-03-01', true],
    ['2024-02-29', true],
    ['2000-02-29', true],
    ['2100-02-29', false],
    ['2025-02-29', false],
    ['2025-04-31', false],
    ['2025-12-31', true],
    ['2025-13-01', false],
    ['2025-00-10', false],
    ['2025-03-00', false],
    ['25-03-01', false],
    ['202-03-01', false],
    ['2025-3-1', false],
    [' 2025-03-01', false],
    ['2025-03-01T00:00:00', false],
    [null, false],
  ])('%j: %s', (text, valid) => {
    expect(isDateText(text)).toBe(valid);
  });
});
