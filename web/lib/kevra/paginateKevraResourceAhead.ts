import { isLastPage, readPage, type PageInfo } from './pageInfo';
import { pagesAfter } from './paginateKevraResource';
import type { KevraQuery, KevraRecord, PageFunction } from './types';

const NO_URLS: ReadonlySet<string> = new Set();
// A browser keeps six connections to one host and several lists load at
// once: larger waves would only queue, and ask more pages past the end.
const MOST_PAGES_A_WAVE = 4;

// Every page of one list, reading ahead. Once the first page names a next
// one, the following pages are asked by offset, side by side, in waves of 2,
// then 4 at a time, until a page is the last: a list of ten pages costs four
// round trips rather than ten, and at most three requests past its end.
// Pages are put together in list order, so the records are
// those of paging one page after another. A back end that does not honour
// offset (the second page starts with the first page's record) is paged
// through next_url after all, as is a query whose own offset is not a count.
export async function paginateKevraResourceAhead(
  query: KevraQuery | undefined,
  fetchPage: PageFunction,
  pageSize: number,
): Promise<KevraRecord[]> {
  const base: KevraQuery = { ...(query ?? {}), limit: String(pageSize) };
  const first = readPage(await fetchPage(base));
  const records = [...first.records];
  const startOffset = offsetOf(query);
  if (isLastPage(first, NO_URLS)) return records;
  if (startOffset === null) return [...records, ...(await pagesAfter(first, fetchPage, pageSize))];

  let pagesRead = 1;
  for (let wave = 2; ; wave = Math.min(2 * wave, MOST_PAGES_A_WAVE)) {
    const offsets = Array.from({ length: wave }, (_, i) => startOffset + (pagesRead + i) * pageSize);
    const answers = await Promise.all(offsets.map((offset) => fetchPage({ ...base, offset: String(offset) })));
    for (const [i, answer] of answers.entries()) {
      const info = readPage(answer);
      if (pagesRead + i === 1 && startsLike(info, first))
        return [...records, ...(await pagesAfter(first, fetchPage, pageSize))];
      for (const record of info.records) records.push(record);
      if (info.records.length === 0 || isLastPage(info, NO_URLS)) return records;
    }
    pagesRead += wave;
  }
}

// The query's own offset as a count (0 without one); null when it is something else.
function offsetOf(query: KevraQuery | undefined): number | null {
  const offset = query?.offset;
  if (offset === undefined || offset === '') return 0;
  return typeof offset === 'string' && /^\d+$/.test(offset) ? Number(offset) : null;
}

function startsLike(page: PageInfo, first: PageInfo): boolean {
  return page.records.length > 0 && first.records.length > 0 && page.records[0].id === first.records[0].id;
}
