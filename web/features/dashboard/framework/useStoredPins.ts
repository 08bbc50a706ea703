'use client';

import { useEffect, useEffectEvent, useState } from 'react';
import type { LensState, LensViewProps } from './types';

type PinKey = keyof LensState;
type Pin<K extends PinKey> = NonNullable<LensState[K]>[number];

// One kind of pins of a lens instance: read back from its stored state (at
// most `limit` of them) and reported on every change, so the instance list
// keeps them across visits.
export function useStoredPins<K extends PinKey>(
  key: K,
  { initialState, onStateChange }: Pick<LensViewProps, 'initialState' | 'onStateChange'>,
  limit = Number.POSITIVE_INFINITY,
) {
  const [pins, setPins] = useState<readonly Pin<K>[]>(() =>
    ((initialState?.[key] ?? []) as readonly Pin<K>[]).slice(0, limit),
  );
  const report = useEffectEvent((current: readonly Pin<K>[]) => onStateChange?.({ [key]: [...current] }));
  useEffect(() => report(pins), [pins]);
  return [pins, setPins] as const;
}
