import { describe, expect, it } from 'vitest';
import { paginateKevraResource } from './paginateKevraResource';
import { recordedPages } from './test-support/recordedPages';

const records = (from: number, count: number) => Array.from({ length: count }, (_, i) => ({ id: from + i }));

// Answers the scripted pages in turn and records each query it was sent.
function scripted(answers: unknown[]) {
  return recordedPages((_query, sentCount) => {
    if (sentCount > answers.length) throw new Error('asked past the last scripted page');
    return answers[sentCount - 1];
  });
}

describe('paginateKevraResource', () => {
  it('takes a bare list as one page', async () => {
    const { sent, fetchPage } = scripted([records(1, 150)]);
    const result = await paginateKevraResource({ 'start[gte]': '2025-03-01T00:00:00' }, fetchPage, 200);
    expect(result).toHaveLength(150);
    expect(sent).toEqual([{ 'start[gte]': '2025-03-01T00:00:00', limit: '200' }]);
  });

  it('follows next_url page after page, carrying only its parameters and the page size', async () => {
    const { sent, fetchPage, maxInFlight } = scripted([
      {
        data: records(1, 2),
        pagination: { page: 1, next: 2, next_url: 'https://k/v1/events?page=2&start%5Bgte%5D=x' },
      },
      { data: records(3, 2), pagination: { page: 2, next: 3, next_url: 'https://k/v1/events?page=3&limit=50' } },
      { data: records(5, 1), pagination: { page: 3, next: null, next_url: null } },
    ]);
    const result = await paginateKevraResource({ 'start[gte]': 'x', limit: '10', other: 'dropped' }, fetchPage, 200);
    expect(result.map((r) => r.id)).toEqual([1, 2, 3, 4, 5]);
    expect(sent).toEqual([
      { 'start[gte]': 'x', limit: '200', other: 'dropped' },
      { page: '2', 'start[gte]': 'x', limit: '200' },
      { page: '3', limit: '50' },
    ]);
    expect(maxInFlight()).toBe(1);
  });

  it('without a page size sends the query as given and adds no limit', async () => {
    const { sent, fetchPage } = scripted([
      { data: [], pagination: { page: 1, next: 2, next_url: '/e?page=2' } },
      { data: [], pagination: { page: 2, next: null } },
    ]);
    await paginateKevraResource(undefined, fetchPage);
    expect(sent).toEqual([{}, { page: '2' }]);
  });

  it.each([
    ['next missing', { page: 1, next_url: '/e?page=2' }],
    ['next null', { page: 1, next: null, next_url: '/e?page=2' }],
    ['next not after page', { page: 1, next: 1, next_url: '/e?page=2' }],
    ['next before page', { page: 3, next: 2, next_url: '/e?page=2' }],
    ['page missing counts as 1', { next: 1, next_url: '/e?page=2' }],
    ['no next_url', { page: 1, next: 2 }],
    ['empty next_url', { page: 1, next: 2, next_url: '' }],
    ['undecodable next_url', { page: 1, next: 2, next_url: '/e?page=%E0%A4%A' }],
  ])('stops after the first page on %s', async (_name, pagination) => {
    const { sent, fetchPage } = scripted([{ data: records(1, 3), pagination }]);
    expect(await paginateKevraResource({}, fetchPage, 200)).toHaveLength(3);
    expect(sent).toHaveLength(1);
  });

  it('stops after one page when the answer has no pagination or no list', async () => {
    const noPagination = scripted([{ data: records(1, 2) }]);
    expect(await paginateKevraResource({}, noPagination.fetchPage, 200)).toHaveLength(2);
    const noList = scripted([{ data: 'nothing', pagination: { page: 1, next: null } }]);
    expect(await paginateKevraResource({}, noList.fetchPage, 200)).toEqual([]);
  });

  it.each([
    ['repeats the previous next_url', ['/e?page=2', '/e?page=2'], 2],
    ['alternates between two next_urls', ['/e?page=2', '/e?page=3', '/e?page=2'], 3],
  ])('ends when the back end %s', async (_name, urls, expectedRequests) => {
    const answers = urls.map((url, i) => ({
      data: records(i * 10, 1),
      pagination: { page: i + 1, next: i + 2, next_url: url },
    }));
    const { sent, fetchPage } = scripted(answers);
    expect(await paginateKevraResource({}, fetchPage, 200)).toHaveLength(expectedRequests);
    expect(sent).toHaveLength(expectedRequests);
  });

  it('fails with the failing page, returning nothing gathered so far', async () => {
    let calls = 0;
    const fetchPage = async () => {
      calls += 1;
      if (calls === 2) throw new Error('Failed to fetch events: Internal Server Error (500)');
      return { data: records(1, 1), pagination: { page: 1, next: 2, next_url: '/e?page=2' } };
    };
    await expect(paginateKevraResource({}, fetchPage, 200)).rejects.toThrow('Internal Server Error (500)');
  });
});
