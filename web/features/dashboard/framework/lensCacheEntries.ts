import type { LensFilters } from './types';

export interface LensCacheEntry<T = unknown> {
  data: T;
  cachedAt: Date;
  filters?: LensFilters;
}

export type LensCacheMap = Record<string, LensCacheEntry>;

const MS_PER_HOUR = 3_600_000;

export function entryAgeMs(entry: LensCacheEntry, nowMs = Date.now()): number {
  return nowMs - entry.cachedAt.getTime();
}

export function isEntryFresh(
  entry: LensCacheEntry | null | undefined,
  maxAgeHours: number,
  nowMs = Date.now(),
): boolean {
  return !!entry && entryAgeMs(entry, nowMs) / MS_PER_HOUR < maxAgeHours;
}

// The per-run copy as read back: in a plain browser it went through JSON, so
// each cachedAt arrives as ISO text. Anything that is not a map of entries is
// taken as an empty cache.
export function reviveCacheMap(stored: unknown): LensCacheMap {
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return {};
  const map: LensCacheMap = {};
  for (const [id, entry] of Object.entries(stored as Record<string, unknown>)) {
    if (!entry || typeof entry !== 'object') continue;
    const { cachedAt } = entry as { cachedAt?: unknown };
    map[id] = { ...(entry as LensCacheEntry), cachedAt: new Date(cachedAt as string | number | Date) };
  }
  return map;
}
