import { describe, expect, it } from 'vitest';
import { queryFromNextUrl } from './nextPageQuery';

describe('queryFromNextUrl', () => {
  it.each([
    ['plain parameters', 'https://k.example/v1/events?page=2&limit=200', { page: '2', limit: '200' }],
    [
      'a key given twice becomes a list',
      '/v1/events?status=confirmed&status=option&page=3',
      { status: ['confirmed', 'option'], page: '3' },
    ],
    ['three times keeps the order', '?id[]=3&id[]=1&id[]=2', { 'id[]': ['3', '1', '2'] }],
    [
      'percent escapes and plus signs',
      '/e?start%5Bgte%5D=2025-03-01T00%3A00%3A00&q=a+b%2Bc',
      { 'start[gte]': '2025-03-01T00:00:00', q: 'a b+c' },
    ],
    ['a key without "=" has the empty text', '/e?flag&page=2', { flag: '', page: '2' }],
    ['empty pairs are skipped', '/e?&page=2&&', { page: '2' }],
    ['no "?" gives no parameters', 'https://k.example/v1/events', {}],
    ['only the text up to a second "?" counts', '/e?page=2?limit=9', { page: '2' }],
  ])('%s', (_name, url, expected) => {
    expect(queryFromNextUrl(url)).toEqual(expected);
  });

  it.each([['/e?page=%E0%A4%A'], ['/e?bad%=1']])('an undecodable query string gives null: %s', (url) => {
    expect(queryFromNextUrl(url)).toBeNull();
  });
});
