'use client';

import { useEffect, useEffectEvent } from 'react';
import type { LensData } from '../../framework/useLensData';
import type { ArtistPicks } from '../shared/useArtistPicks';

// The pins select the series, so every change is fetched for past the cache
// (and so is the first render); identical reads in flight are shared by the
// data layer.
export function useRefetchOnPins<T>(picks: ArtistPicks, { refresh }: LensData<T>): ArtistPicks {
  const refreshForPins = useEffectEvent(() => refresh());
  useEffect(() => refreshForPins(), [picks.pinned]);
  return picks;
}
