import { queryFromNextUrl } from './nextPageQuery';
import { isLastPage, readPage } from './pageInfo';
import type { KevraQuery, KevraRecord, PageFunction } from './types';

// Every page of one list, strictly one request after another. Later pages carry
// only what the back end's next_url holds (plus the page size).
export async function paginateKevraResource(
  query: KevraQuery | undefined,
  fetchPage: PageFunction,
  pageSize?: number,
): Promise<KevraRecord[]> {
  let current: KevraQuery = { ...(query ?? {}) };
  if (pageSize !== undefined) current.limit = String(pageSize);

  const records: KevraRecord[] = [];
  const seenNextUrls = new Set<string>();
  for (;;) {
    const info = readPage(await fetchPage(current));
    for (const record of info.records) records.push(record);
    if (isLastPage(info, seenNextUrls)) break;
    seenNextUrls.add(info.nextUrl!);
    const next = queryFromNextUrl(info.nextUrl!);
    if (!next) break;
    if (pageSize !== undefined && !hasText(next.limit)) next.limit = String(pageSize);
    current = next;
  }
  return records;
}

function hasText(value: KevraQuery[string] | undefined): boolean {
  if (Array.isArray(value)) return value.some((v) => v !== '');
  return value !== undefined && value !== '';
}
