import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { totalsFilters } from './totalsFilters';

describe('totalsFilters', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 1, 14, 12));
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['no dates: the current month', null, null, [], { startDate: '2024-02-01', endDate: '2024-02-29' }],
    ['one bound stays one-sided', '2024-01-01', null, [], { startDate: '2024-01-01', endDate: null }],
    ['statuses ride along', null, null, ['option'], { startDate: '2024-02-01', endDate: '2024-02-29', statuses: ['option'] }],
  ])('%s', (_case, start, end, statuses, expected) => {
    expect(totalsFilters(start, end, statuses)).toEqual(expected);
  });
});
