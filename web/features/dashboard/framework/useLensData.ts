'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import { useGlobalRefresh } from '@/lib/data/GlobalRefreshProvider';
import { log } from '@/lib/log';
import { entryAgeMs } from './lensCacheEntries';
import { useLensCache } from './LensCacheProvider';
import { describeLoadFailure } from './loadFailure';
import type { LensFilters } from './types';

export interface LensData<T> {
  data: T | null;
  loading: boolean;
  error: string | null;
  errorDetails: string | null;
  refresh: () => void;
  lastCachedAt: Date | null;
}

export interface LensDataOptions<T> {
  lensId: string;
  fetchData: (filters?: LensFilters) => Promise<T>;
  filters?: LensFilters;
  maxCacheAge?: number;
}

const MS_PER_MINUTE = 60_000;

// How long a lens result stays valid; every lens passes it.
export const LENS_MAX_CACHE_AGE_HOURS = 24;

export function useLensData<T>({
  lensId,
  fetchData,
  filters,
  maxCacheAge = LENS_MAX_CACHE_AGE_HOURS,
}: LensDataOptions<T>): LensData<T> {
  const { getCache, setCache, clearCache, isCacheValid } = useLensCache();
  const { refreshEpoch } = useGlobalRefresh();
  const [data, setData] = useState<T | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [errorDetails, setErrorDetails] = useState<string | null>(null);
  const [retryCount, setRetryCount] = useState(0);

  // Filters are compared by content: a new object with equal fields is no change.
  const filtersText = JSON.stringify(filters);
  const lastFetchedFiltersText = useRef(filtersText);
  const currentFilters = useRef(filters);
  const currentFetch = useRef(fetchData);
  // Only the most recently started load applies its outcome.
  const latestLoad = useRef(0);

  useEffect(() => {
    currentFilters.current = filters;
    currentFetch.current = fetchData;
  });

  const load = useCallback(
    async (bypass: boolean) => {
      const loadNumber = ++latestLoad.current;
      const isLatest = () => loadNumber === latestLoad.current;
      const requestFilters = currentFilters.current;
      const requestText = JSON.stringify(requestFilters);
      const filtersChanged = requestText !== lastFetchedFiltersText.current;

      const entry = getCache(lensId);
      // An entry shared by several lenses (every world lens) may hold the
      // figures of another lens's filters: those are never shown here.
      const entryFitsFilters = !!entry && JSON.stringify(entry.filters) === requestText;
      if (!bypass && !filtersChanged && entryFitsFilters && isCacheValid(lensId, maxCacheAge)) {
        const ageMinutes = (entryAgeMs(entry) / MS_PER_MINUTE).toFixed(1);
        log.debug(`[${lensId}] Using cached data (age: ${ageMinutes}m)`);
        setData(entry.data as T);
        setLoading(false);
        return;
      }

      log.debug(`[${lensId}] Fetching data (bypassCache: ${bypass}, filtersChanged: ${filtersChanged})`);
      setLoading(true);
      setError(null);
      setErrorDetails(null);
      try {
        const result = await currentFetch.current(requestFilters);
        if (!isLatest()) return;
        setData(result);
        setCache(lensId, result, requestFilters);
        lastFetchedFiltersText.current = requestText;
      } catch (failure) {
        if (!isLatest()) return;
        const described = describeLoadFailure(failure);
        setError(described.error);
        setErrorDetails(described.errorDetails);
        log.error(`Failed to load data for lens ${lensId}:`, failure);
      }
      setLoading(false);
    },
    [lensId, maxCacheAge, getCache, setCache, isCacheValid],
  );

  // A load still running when the view goes away applies nothing.
  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  // Declared before the refresh load so that, at start, the cache-aware
  // load runs first and the bypassing one overtakes it.
  useEffect(() => {
    void load(JSON.stringify(currentFilters.current) !== lastFetchedFiltersText.current);
  }, [filtersText, retryCount, load]);

  useEffect(() => {
    void load(true);
  }, [refreshEpoch, load]);

  const refresh = useCallback(() => {
    clearCache(lensId);
    setRetryCount((count) => count + 1);
  }, [clearCache, lensId]);

  return {
    data,
    loading,
    error,
    errorDetails,
    refresh,
    lastCachedAt: getCache(lensId)?.cachedAt ?? null,
  };
}
