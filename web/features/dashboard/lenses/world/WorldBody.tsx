'use client';

import { useMemo, useRef } from 'react';
import type { FormattedWorldData } from '../../analytics/WorldDataFormatter';
import { Globe } from '../../globe/Globe';
import { useMeasuredHeight } from './useMeasuredHeight';
import { WorldArtistList } from './WorldArtistList';
import { shownWorldEvents, worldArtists, worldMarkers } from './worldArtists';

// The list may not outgrow the globe; before the globe area is measured it
// stops at this height.
const UNMEASURED_LIST_HEIGHT_PX = 700;

interface WorldBodyProps {
  data: FormattedWorldData;
  search: string;
  onSearchChange: (search: string) => void;
  pinned: readonly number[];
  onToggle: (projectId: number) => void;
}

export function WorldBody({ data, search, onSearchChange, pinned, onToggle }: WorldBodyProps) {
  const globeAreaRef = useRef<HTMLDivElement>(null);
  const globeAreaHeight = useMeasuredHeight(globeAreaRef);
  const records = data.enrichedEventLocations;
  const artists = useMemo(() => worldArtists(records), [records]);
  // Kept stable between renders: a new list would make the globe compare its markers again.
  const enrichedEvents = useMemo(() => shownWorldEvents(records, pinned), [records, pinned]);
  const eventLocations = useMemo(() => worldMarkers(enrichedEvents), [enrichedEvents]);

  return (
    <div className="flex w-full">
      <div ref={globeAreaRef} className="min-h-[300px] w-3/4 border-r border-white/10 bg-black/30 p-8">
        <Globe eventLocations={eventLocations} enrichedEvents={enrichedEvents} />
      </div>
      <div
        data-testid="world-artists"
        className="scrollbar-hide w-1/4 overflow-y-auto bg-black/10 p-8"
        style={{ maxHeight: globeAreaHeight ?? UNMEASURED_LIST_HEIGHT_PX }}
      >
        <WorldArtistList
          artists={artists}
          search={search}
          onSearchChange={onSearchChange}
          pinned={pinned}
          onToggle={onToggle}
        />
      </div>
    </div>
  );
}
