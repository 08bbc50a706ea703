import { queryFromNextUrl } from './nextPageQuery';
import { isLastPage, readPage } from './pageInfo';
import type { KevraRecord, PageFunction } from './types';

export const ID_CHUNK_SIZE = 25;

// Records by id, 25 distinct ids a request, one chunk after another. A chunk
// stops asking as soon as all its ids have arrived. The map may hold records
// that were not asked for; ids that never came are simply missing.
export async function batchFetchByIds(
  ids: readonly number[] | null | undefined,
  fetchPage: PageFunction,
): Promise<Map<unknown, KevraRecord>> {
  const found = new Map<unknown, KevraRecord>();
  if (!ids || ids.length === 0) return found;

  const distinct = [...new Set(ids)];
  for (let start = 0; start < distinct.length; start += ID_CHUNK_SIZE) {
    const chunk = distinct.slice(start, start + ID_CHUNK_SIZE);
    let query: Record<string, string | string[]> | null = { 'id[]': chunk.map(String) };
    const seenNextUrls = new Set<string>();
    while (query) {
      const info = readPage(await fetchPage(query));
      for (const record of info.records) found.set(record.id, record);
      if (chunk.every((id) => found.has(id)) || isLastPage(info, seenNextUrls)) break;
      seenNextUrls.add(info.nextUrl!);
      query = queryFromNextUrl(info.nextUrl!);
    }
  }
  return found;
}
