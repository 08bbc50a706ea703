import type { KevraPage, KevraRecord } from './types';

export interface PageInfo {
  records: KevraRecord[];
  page: number;
  next: unknown;
  nextUrl: string | null;
}

// Records are `data` when it is a list, else the answer itself when it is a list.
export function readPage(answer: unknown): PageInfo {
  const page = answer !== null && typeof answer === 'object' ? (answer as KevraPage) : null;
  const records = Array.isArray(page?.data)
    ? (page.data as KevraRecord[])
    : Array.isArray(answer)
      ? (answer as KevraRecord[])
      : [];
  const pagination = Array.isArray(answer) ? null : (page?.pagination ?? null);
  const nextUrl = pagination?.next_url;
  return {
    records,
    page: pagination?.page ?? 1,
    next: pagination?.next,
    nextUrl: typeof nextUrl === 'string' && nextUrl !== '' ? nextUrl : null,
  };
}

// Every next_url of one listing is remembered, not only the last: a back end
// that alternates between two URLs would otherwise be paged forever.
export function isLastPage(info: PageInfo, seenNextUrls: ReadonlySet<string>): boolean {
  if (info.next === undefined || info.next === null) return true;
  if (!(Number(info.next) > Number(info.page))) return true;
  if (info.nextUrl === null) return true;
  return seenNextUrls.has(info.nextUrl);
}
