'use client';

import { useMemo, useState } from 'react';
import type { LensViewProps } from '../../framework/types';
import { useStoredPins } from '../../framework/useStoredPins';

// The pinned artists of a lens (at most `limit`, stored with the instance)
// and the search text of its artist field.
export function useArtistPicks({ initialState, onStateChange }: LensViewProps, limit?: number) {
  const [pinned, setPinned] = useStoredPins('pinnedProjectIds', { initialState, onStateChange }, limit);
  const [search, setSearch] = useState('');
  return useMemo(() => ({ pinned, setPinned, search, setSearch }), [pinned, setPinned, search]);
}
export type ArtistPicks = ReturnType<typeof useArtistPicks>;
