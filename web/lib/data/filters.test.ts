import { describe, expect, it } from 'vitest';
import { convertFiltersToQuery } from './filters';

describe('convertFiltersToQuery', () => {
  it('gives no query without filters', () => {
    expect(convertFiltersToQuery(undefined)).toBeUndefined();
    expect(convertFiltersToQuery({})).toEqual({});
  });

  it('turns a month window, paging and custom filters into query keys', () => {
    expect(
      convertFiltersToQuery({
        start: { field: 'start', operator: 'gte', value: '2025-03-01T00:00:00' },
        end: { field: 'start', operator: 'lte', value: '2025-03-31T23:59:59' },
        limit: 10,
        offset: 0,
        customFilters: { 'project_id[]': [1, 2], status: 'confirmed', archived: false },
      }),
    ).toEqual({
      'start[gte]': '2025-03-01T00:00:00',
      'start[lte]': '2025-03-31T23:59:59',
      limit: '10',
      offset: '0',
      'project_id[]': ['1', '2'],
      status: 'confirmed',
      archived: 'false',
    });
  });

  it('lets the end bound and then custom filters replace earlier keys', () => {
    expect(
      convertFiltersToQuery({
        start: { field: 'start', operator: 'gte', value: 'a' },
        end: { field: 'start', operator: 'gte', value: 'b' },
        limit: 5,
        customFilters: { limit: '7' },
      }),
    ).toEqual({ 'start[gte]': 'b', limit: '7' });
  });
});
