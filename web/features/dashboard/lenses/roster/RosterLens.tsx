'use client';

import { RosterFormatter, type FormattedRoster } from '../../analytics/RosterFormatter';
import { RosterService } from '../../analytics/RosterService';
import type { LensViewProps } from '../../framework/types';
import { defineLens, type LensBodyProps } from '../shared/defineLens';
import { currentMonthFilters } from '../shared/lensFilters';
import { useArtistPicks, type ArtistPicks } from '../shared/useArtistPicks';
import { RosterBody } from './RosterBody';
import { MAX_PINNED_ROSTER, toggleRosterPin } from './rosterSelection';

// Pins only change what is shown: stored, never fetched for.
const useRosterPicks = (props: LensViewProps) => useArtistPicks(props, MAX_PINNED_ROSTER);

function RosterLensBody({ data, view, filtersOpen }: LensBodyProps<FormattedRoster, ArtistPicks>) {
  const { pinned, setPinned, search, setSearch } = view;
  return (
    <RosterBody
      roster={data}
      search={search}
      onSearchChange={setSearch}
      pinned={pinned}
      onTogglePin={(projectId) => setPinned((current) => toggleRosterPin(current, projectId))}
      onClearPins={() => setPinned([])}
      dimmed={filtersOpen}
    />
  );
}

export const RosterLens = defineLens<FormattedRoster, ArtistPicks>({
  cacheId: (instanceId) => `roster:${instanceId}`,
  defaultTitle: 'Roster',
  filters: currentMonthFilters,
  load: async (dataLayer, filters) =>
    RosterFormatter.formatRoster(await new RosterService(dataLayer).getRoster(filters)),
  Body: RosterLensBody,
  useViewState: useRosterPicks,
  bindsDataService: true,
});
