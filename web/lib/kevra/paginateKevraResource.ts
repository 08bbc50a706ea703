import { queryFromNextUrl } from './nextPageQuery';
import { isLastPage, readPage, type PageInfo } from './pageInfo';
import type { KevraQuery, KevraRecord, PageFunction } from './types';

// Every page of one list, strictly one request after another. Later pages carry
// only what the back end's next_url holds (plus the page size).
export async function paginateKevraResource(
  query: KevraQuery | undefined,
  fetchPage: PageFunction,
  pageSize?: number,
): Promise<KevraRecord[]> {
  const first: KevraQuery = { ...(query ?? {}) };
  if (pageSize !== undefined) first.limit = String(pageSize);
  const info = readPage(await fetchPage(first));
  return [...info.records, ...(await pagesAfter(info, fetchPage, pageSize))];
}

// The records of the pages that follow `info`, each asked with the previous
// answer's next_url.
export async function pagesAfter(info: PageInfo, fetchPage: PageFunction, pageSize?: number): Promise<KevraRecord[]> {
  const records: KevraRecord[] = [];
  const seenNextUrls = new Set<string>();
  let current = info;
  while (!isLastPage(current, seenNextUrls)) {
    seenNextUrls.add(current.nextUrl!);
    const next = queryFromNextUrl(current.nextUrl!);
    if (!next) break;
    if (pageSize !== undefined && !hasText(next.limit)) next.limit = String(pageSize);
    current = readPage(await fetchPage(next));
    for (const record of current.records) records.push(record);
  }
  return records;
}

function hasText(value: KevraQuery[string] | undefined): boolean {
  if (Array.isArray(value)) return value.some((v) => v !== '');
  return value !== undefined && value !== '';
}
