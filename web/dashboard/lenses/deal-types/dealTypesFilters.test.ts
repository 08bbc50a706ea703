import { describe, expect, it } from 'vitest';
import { dealTypesFilters } from './dealTypesFilters';

describe('dealTypesFilters', () => {
  it.each([
    ['no dates and no statuses: nothing, so the service picks its window', null, null, [], undefined],
    ['no dates with statuses: statuses only', null, null, ['confirmed'], { statuses: ['confirmed'] }],
    ['dates and statuses', '2025-01-01', '2025-03-31', ['option'], { startDate: '2025-01-01', endDate: '2025-03-31', statuses: ['option'] }],
  ])('%s', (_case, start, end, statuses, expected) => {
    expect(dealTypesFilters(start, end, statuses)).toEqual(expected);
  });
});
