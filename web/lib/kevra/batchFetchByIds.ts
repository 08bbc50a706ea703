import { queryFromNextUrl } from './nextPageQuery';
import { isLastPage, readPage } from './pageInfo';
import type { KevraQuery, KevraRecord, PageFunction } from './types';

// KEVRA answers at most this many records a page: a chunk of as many ids,
// asked with a page of that size, comes back whole in one answer.
export const ID_CHUNK_SIZE = 200;

// Records by id, up to 200 distinct ids a request, every chunk at once. A
// chunk stops asking as soon as all its ids have arrived. The map may hold
// records that were not asked for; ids that never came are simply missing.
// Fails with the first request that fails.
export async function batchFetchByIds(
  ids: readonly number[] | null | undefined,
  fetchPage: PageFunction,
): Promise<Map<unknown, KevraRecord>> {
  const found = new Map<unknown, KevraRecord>();
  if (!ids || ids.length === 0) return found;

  const distinct = [...new Set(ids)];
  const chunks: number[][] = [];
  for (let start = 0; start < distinct.length; start += ID_CHUNK_SIZE)
    chunks.push(distinct.slice(start, start + ID_CHUNK_SIZE));
  // Merged in chunk order, whatever order the answers came in.
  for (const records of await Promise.all(chunks.map((chunk) => readChunk(chunk, fetchPage))))
    for (const record of records) found.set(record.id, record);
  return found;
}

// Later pages of a chunk carry only what the back end's next_url holds.
async function readChunk(chunk: number[], fetchPage: PageFunction): Promise<KevraRecord[]> {
  const records: KevraRecord[] = [];
  const arrived = new Set<unknown>();
  let query: KevraQuery | null = { 'id[]': chunk.map(String), limit: String(ID_CHUNK_SIZE) };
  const seenNextUrls = new Set<string>();
  while (query) {
    const info = readPage(await fetchPage(query));
    for (const record of info.records) {
      records.push(record);
      arrived.add(record.id);
    }
    if (chunk.every((id) => arrived.has(id)) || isLastPage(info, seenNextUrls)) break;
    seenNextUrls.add(info.nextUrl!);
    query = queryFromNextUrl(info.nextUrl!);
  }
  return records;
}
