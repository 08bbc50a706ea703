import { describe, expect, it } from 'vitest';
import { paginateKevraResourceAhead } from './paginateKevraResourceAhead';
import { recordedPages } from './test-support/recordedPages';

// A list back end as KEVRA pages it: `limit` records from `offset` (and
// `page`), with a next_url to the page after. Later pages answer first, so
// that arrival order is not list order.
function listServer(count: number, options: { honoursOffset?: boolean; failAtOffset?: number } = {}) {
  const { honoursOffset = true } = options;
  return recordedPages(
    (query) => {
      const limit = Number(query.limit);
      const page = Number(query.page ?? 1);
      const offset = honoursOffset ? Number(query.offset ?? 0) || 0 : 0;
      if (offset === options.failAtOffset) throw new Error('Failed to fetch events: Internal Server Error (500)');
      const begin = offset + (page - 1) * limit;
      const data = Array.from({ length: Math.max(0, Math.min(limit, count - begin)) }, (_, i) => ({
        id: begin + i + 1,
      }));
      const more = begin + limit < count;
      const next = new URLSearchParams({ ...(query as Record<string, string>), page: String(page + 1) });
      return { data, pagination: { page, next: more ? page + 1 : null, next_url: more ? `/v1/events?${next}` : null } };
    },
    (query) => Math.max(1, 20 - Number(query.offset ?? 0) / 100),
  );
}

const ids = (count: number) => Array.from({ length: count }, (_, i) => i + 1);

describe('paginateKevraResourceAhead', () => {
  it.each([
    // pages of the list, requests, the most in flight at once
    [1, 1, 1],
    [2, 3, 2],
    [3, 3, 2],
    [4, 7, 4],
    [10, 11, 4],
    [11, 11, 4],
  ])(
    'reads a list of %i pages whole and in order with %i requests, %i at most at once',
    async (pages, requests, most) => {
      const server = listServer(pages * 200 - 7);
      const records = await paginateKevraResourceAhead({ 'start[gte]': 'x', limit: '10' }, server.fetchPage, 200);
      expect(records.map((r) => r.id)).toEqual(ids(pages * 200 - 7));
      expect(server.sent).toHaveLength(requests);
      expect(server.maxInFlight()).toBe(most);
      expect(server.sent[0]).toEqual({ 'start[gte]': 'x', limit: '200' });
      expect(server.sent.slice(1).map((q) => q.offset)).toEqual(
        Array.from({ length: requests - 1 }, (_, i) => String((i + 1) * 200)),
      );
      expect(server.sent.every((q) => q['start[gte]'] === 'x' && q.limit === '200')).toBe(true);
    },
  );

  it("reads ahead from the query's own offset", async () => {
    const server = listServer(650);
    const records = await paginateKevraResourceAhead({ offset: '50' }, server.fetchPage, 200);
    expect(records.map((r) => r.id)).toEqual(ids(650).slice(50));
    expect(server.sent.map((q) => q.offset)).toEqual(['50', '250', '450']);
  });

  it.each([
    ['does not honour offset', listServer(450, { honoursOffset: false }), {}],
    ['is asked with an offset that is no count', listServer(450), { offset: 'x' }],
  ])('follows next_url page after page when the back end %s', async (_name, server, query) => {
    const records = await paginateKevraResourceAhead(query, server.fetchPage, 200);
    expect(records.map((r) => r.id)).toEqual(ids(450));
    expect(server.sent.filter((q) => q.page !== undefined).map((q) => q.page)).toEqual(['2', '3']);
  });

  it('fails with a failing page, returning nothing gathered so far', async () => {
    const server = listServer(2000, { failAtOffset: 600 });
    await expect(paginateKevraResourceAhead({}, server.fetchPage, 200)).rejects.toThrow('Internal Server Error (500)');
  });
});
