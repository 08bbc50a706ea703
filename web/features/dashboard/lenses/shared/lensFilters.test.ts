import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentMonthFilters, serviceWindowFilters } from './lensFilters';

describe('currentMonthFilters', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 1, 14, 12));
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['no dates: the current month', null, null, [], { startDate: '2024-02-01', endDate: '2024-02-29' }],
    ['one bound stays one-sided', '2024-01-01', null, [], { startDate: '2024-01-01', endDate: null }],
    [
      'statuses ride along',
      null,
      null,
      ['option'],
      { startDate: '2024-02-01', endDate: '2024-02-29', statuses: ['option'] },
    ],
  ])('%s', (_case, startDate, endDate, statuses, expected) => {
    expect(currentMonthFilters({ startDate, endDate, statuses })).toEqual(expected);
  });
});

describe('serviceWindowFilters', () => {
  it.each([
    ['no dates and no statuses: nothing, so the service picks its window', null, null, [], undefined],
    ['no dates with statuses: statuses only', null, null, ['confirmed'], { statuses: ['confirmed'] }],
    [
      'dates and statuses',
      '2025-01-01',
      '2025-03-31',
      ['option'],
      { startDate: '2025-01-01', endDate: '2025-03-31', statuses: ['option'] },
    ],
  ])('%s', (_case, startDate, endDate, statuses, expected) => {
    expect(serviceWindowFilters({ startDate, endDate, statuses })).toEqual(expected);
  });
});
