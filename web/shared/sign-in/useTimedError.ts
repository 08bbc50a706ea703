'use client';

import { useCallback, useEffect, useRef, useState } from 'react';

export const ERROR_VISIBLE_MS = 5_000;

// An error text that clears itself 5 seconds after it was last set.
export function useTimedError(): [string | null, (error: string | null) => void] {
  const [error, setErrorState] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const setError = useCallback((next: string | null) => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setErrorState(next);
    if (next) timer.current = setTimeout(() => setErrorState(null), ERROR_VISIBLE_MS);
  }, []);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  return [error, setError];
}
