'use client';

import { WorldDataFormatter, type FormattedWorldData } from '../../analytics/WorldDataFormatter';
import { WorldLensService } from '../../analytics/WorldLensService';
import { defineLens, type LensBodyProps } from '../shared/defineLens';
import { currentMonthFilters } from '../shared/lensFilters';
import { useArtistPicks, type ArtistPicks } from '../shared/useArtistPicks';
import { WorldBody } from './WorldBody';
import { toggleWorldPin } from './worldArtists';

function WorldLensBody({ data, view }: LensBodyProps<FormattedWorldData, ArtistPicks>) {
  const { pinned, setPinned, search, setSearch } = view;
  return (
    <WorldBody
      data={data}
      search={search}
      onSearchChange={setSearch}
      pinned={pinned}
      onToggle={(projectId) => setPinned((current) => toggleWorldPin(current, projectId))}
    />
  );
}

export const WorldLens = defineLens<FormattedWorldData, ArtistPicks>({
  // Every world lens shares one cache entry.
  cacheId: () => 'world',
  defaultTitle: 'World',
  filters: currentMonthFilters,
  load: async (dataLayer, filters) => {
    const { eventLocations } = await new WorldLensService(dataLayer).getWorldData(filters);
    return WorldDataFormatter.formatWorldData(eventLocations);
  },
  Body: WorldLensBody,
  useViewState: useArtistPicks,
  bindsDataService: true,
  // The globe shows every status: the lens keeps and reports no statuses.
  ignoresStatuses: true,
  // The whole row at every width: the grid has two columns below 80rem and three above.
  className: 'col-span-full',
  // A full-row square would be taller than the window: the boxes take the globe area's height.
  stateClassName: 'aspect-auto h-[700px]',
});
