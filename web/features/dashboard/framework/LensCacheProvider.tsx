'use client';

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useAuth } from '@/lib/auth/AuthProvider';
import { getSessionData, removeSessionData, saveSessionData } from '@/lib/storage';
import { LENS_CACHE_KEY } from '@/lib/storage/keys';
import { isEntryFresh, reviveCacheMap, type LensCacheEntry, type LensCacheMap } from './lensCacheEntries';
import type { LensFilters } from './types';

export type { LensCacheEntry };

export interface LensCacheContextValue {
  getCache: (id: string) => LensCacheEntry | null;
  setCache: (id: string, data: unknown, filters?: LensFilters) => void;
  clearCache: (id: string) => void;
  clearAllCaches: () => void;
  isCacheValid: (id: string, maxAgeHours?: number) => boolean;
}

const LensCacheContext = createContext<LensCacheContextValue | null>(null);

export function LensCacheProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const [cache, setCacheState] = useState<LensCacheMap>({});
  // Read synchronously by loads; the state only drives re-renders.
  const cacheRef = useRef<LensCacheMap>(cache);
  const storageSteps = useRef<Promise<void>>(Promise.resolve());

  const replaceCache = useCallback((next: LensCacheMap) => {
    cacheRef.current = next;
    setCacheState(next);
  }, []);

  // Storage steps run strictly one after another, so the read-back comes
  // before the first write and before the emptying.
  const enqueue = useCallback((step: () => Promise<void>) => {
    storageSteps.current = storageSteps.current.then(step);
  }, []);

  // Counts the emptyings for a user; a read-back requested before one of
  // them must not bring old entries back.
  const userClears = useRef(0);

  useEffect(() => {
    let mounted = true;
    const clearsAtRequest = userClears.current;
    enqueue(async () => {
      try {
        const stored = reviveCacheMap(await getSessionData(LENS_CACHE_KEY));
        if (!mounted || userClears.current !== clearsAtRequest) return;
        // Entries stored since the mount are newer than anything read back.
        replaceCache({ ...stored, ...cacheRef.current });
      } catch (error) {
        console.error('Failed to load lens cache from storage:', error);
      }
    });
    return () => {
      mounted = false;
    };
  }, [enqueue, replaceCache]);

  // A dashboard opened by a user, or taken over by another, starts empty.
  // The map is emptied at once, so entries that lenses store from now on
  // stay; it is emptied even when the copy cannot be deleted, since
  // entries of the previous user must not reach this one.
  useEffect(() => {
    if (!userId) return;
    userClears.current += 1;
    replaceCache({});
    enqueue(async () => {
      try {
        await removeSessionData(LENS_CACHE_KEY);
      } catch (error) {
        console.error('Failed to clear lens cache:', error);
      }
    });
  }, [userId, enqueue, replaceCache]);

  useEffect(() => {
    enqueue(async () => {
      try {
        await saveSessionData(LENS_CACHE_KEY, cache);
      } catch (error) {
        console.error('Failed to save lens cache to storage:', error);
      }
    });
  }, [cache, enqueue]);

  const getCache = useCallback((id: string) => cacheRef.current[id] ?? null, []);
  const setCache = useCallback(
    (id: string, data: unknown, filters?: LensFilters) =>
      replaceCache({ ...cacheRef.current, [id]: { data, cachedAt: new Date(), filters } }),
    [replaceCache],
  );
  const clearCache = useCallback(
    (id: string) => {
      if (!(id in cacheRef.current)) return;
      const { [id]: _dropped, ...rest } = cacheRef.current;
      replaceCache(rest);
    },
    [replaceCache],
  );
  const clearAllCaches = useCallback(() => replaceCache({}), [replaceCache]);
  const isCacheValid = useCallback(
    (id: string, maxAgeHours = 24) => isEntryFresh(cacheRef.current[id], maxAgeHours),
    [],
  );

  // A new value on every change of the map, so lenses re-read their entry.
  const value = useMemo<LensCacheContextValue>(
    () => ({ getCache, setCache, clearCache, clearAllCaches, isCacheValid }),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `cache` is read through the ref; it is listed so that each change makes a new value
    [cache, getCache, setCache, clearCache, clearAllCaches, isCacheValid],
  );
  return <LensCacheContext.Provider value={value}>{children}</LensCacheContext.Provider>;
}

export function useLensCache(): LensCacheContextValue {
  const value = useContext(LensCacheContext);
  if (!value) throw new Error('useLensCache must be used within a LensCacheProvider');
  return value;
}
