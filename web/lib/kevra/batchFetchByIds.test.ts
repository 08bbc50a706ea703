import { describe, expect, it } from 'vitest';
import { batchFetchByIds } from './batchFetchByIds';
import { recordedPages } from './test-support/recordedPages';
import type { KevraQuery } from './types';

// A back end that answers id[] queries from its records, `perPage` at a time,
// with a next_url to the rest. Later chunks answer first, so that arrival
// order is not chunk order.
function idServer(existing: Set<number>, perPage = 100) {
  return recordedPages(
    (query) => {
      const ids = ([] as string[])
        .concat(query['id[]'] ?? [])
        .map(Number)
        .filter((id) => existing.has(id));
      const page = Number(query.page ?? 1);
      const data = ids.slice((page - 1) * perPage, page * perPage).map((id) => ({ id }));
      const more = page * perPage < ids.length;
      const nextQuery = new URLSearchParams([...ids.map((id) => ['id[]', String(id)]), ['page', String(page + 1)]]);
      return {
        data,
        pagination: { page, next: more ? page + 1 : null, next_url: more ? `/v1/deals?${nextQuery}` : null },
      };
    },
    (query) => Math.max(1, 10 - Number(query['id[]']?.[0] ?? 0) / 100),
  );
}

describe('batchFetchByIds', () => {
  it.each([[undefined], [null], [[]]])('asks nothing for %s', async (ids) => {
    const server = idServer(new Set());
    expect((await batchFetchByIds(ids as number[] | undefined, server.fetchPage)).size).toBe(0);
    expect(server.sent).toEqual([]);
  });

  it('sends distinct ids in chunks of 200 with a page to match, all chunks at once, each id once', async () => {
    const distinct = Array.from({ length: 450 }, (_, i) => i + 1);
    const ids = [...distinct, ...distinct.slice(0, 10)];
    const server = idServer(new Set(distinct), 200);
    const found = await batchFetchByIds(ids, server.fetchPage);
    expect(server.sent.map((q) => (q['id[]'] as string[]).length)).toEqual([200, 200, 50]);
    expect(server.sent.flatMap((q) => q['id[]'])).toEqual(distinct.map(String));
    expect(server.sent.every((q) => q.limit === '200')).toBe(true);
    expect(server.maxInFlight()).toBe(3);
    expect([...found.keys()]).toEqual(distinct);
  });

  it('needs one request when the first answer holds the whole chunk, even if a next page is named', async () => {
    const fetchPage = async (query: KevraQuery) => ({
      data: (query['id[]'] as string[]).map((id) => ({ id: Number(id) })),
      pagination: { page: 1, next: 2, next_url: '/v1/deals?page=2' },
    });
    let calls = 0;
    const counted = async (q: KevraQuery) => ((calls += 1), fetchPage(q));
    await batchFetchByIds(
      Array.from({ length: 200 }, (_, i) => i),
      counted,
    );
    expect(calls).toBe(1);
  });

  it('follows next_url, adding nothing to it, until the chunk is complete', async () => {
    const ids = Array.from({ length: 25 }, (_, i) => i + 1);
    const server = idServer(new Set(ids), 10);
    const found = await batchFetchByIds(ids, server.fetchPage);
    expect(found.size).toBe(25);
    expect(server.sent).toHaveLength(3);
    expect(server.sent[1].page).toBe('2');
    expect(server.sent[1].limit).toBeUndefined();
  });

  it('leaves ids missing when the back end stops, and keeps records it was not asked for', async () => {
    const fetchPage = async () => ({
      data: [{ id: 1 }, { id: 99 }],
      pagination: { page: 1, next: 1, next_url: '/e?page=1' },
    });
    const found = await batchFetchByIds([1, 2], fetchPage);
    expect([...found.keys()]).toEqual([1, 99]);
  });

  it('ends a chunk whose back end keeps alternating next_urls', async () => {
    let calls = 0;
    const fetchPage = async () => {
      calls += 1;
      return {
        data: [],
        pagination: { page: calls, next: calls + 1, next_url: calls % 2 ? '/e?page=a' : '/e?page=b' },
      };
    };
    await batchFetchByIds([1], fetchPage);
    expect(calls).toBe(3);
  });
});
