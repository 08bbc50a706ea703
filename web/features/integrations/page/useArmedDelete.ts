'use client';

import { useCallback, useEffect, useRef, useState } from 'react';

export const DELETE_CONFIRM_WINDOW_MS = 3_000;

export interface Arming {
  id: string;
  timer: ReturnType<typeof setTimeout>;
}

// The delete button's two clicks. Each arming owns its timer, so arming a
// second card never inherits the first card's remaining time, and a timer
// only ever disarms the arming that started it.
export function useArmedDelete() {
  const [armedId, setArmedId] = useState<string | null>(null);
  const arming = useRef<Arming | null>(null);

  const release = useCallback((which: Arming | null) => {
    if (!which || arming.current !== which) return;
    clearTimeout(which.timer);
    arming.current = null;
    setArmedId(null);
  }, []);

  const arm = useCallback(
    (id: string) => {
      if (arming.current) clearTimeout(arming.current.timer);
      const next: Arming = { id, timer: setTimeout(() => release(next), DELETE_CONFIRM_WINDOW_MS) };
      arming.current = next;
      setArmedId(id);
    },
    [release],
  );

  // The arming of `id`, when that card is the armed one.
  const armingOf = useCallback((id: string) => (arming.current?.id === id ? arming.current : null), []);

  useEffect(
    () => () => {
      if (arming.current) clearTimeout(arming.current.timer);
    },
    [],
  );

  return { armedId, arm, armingOf, release };
}
