'use client';

import { useCallback, useEffect, useRef } from 'react';

// Numbers the fetches of a component. Each start returns a check that holds
// only while that fetch is the newest and the component is still mounted, so
// a slow, older answer never lands.
export function useLatestFetch(): { startFetch: () => () => boolean; isMounted: () => boolean } {
  const mounted = useRef(true);
  const latest = useRef(0);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const startFetch = useCallback(() => {
    const fetchNumber = ++latest.current;
    return () => mounted.current && fetchNumber === latest.current;
  }, []);
  const isMounted = useCallback(() => mounted.current, []);
  return { startFetch, isMounted };
}
