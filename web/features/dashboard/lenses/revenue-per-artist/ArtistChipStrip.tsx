'use client';

import type { RankedArtist } from '../../analytics/ArtistTimeSeriesService';
import { ChipStrip } from '../shared/ChipStrip';
import { artistChips } from './artistPins';

interface ArtistChipStripProps {
  projects: readonly RankedArtist[];
  search: string;
  pinned: readonly number[];
  onToggle: (projectId: number) => void;
  onClearPins: () => void;
}

export function ArtistChipStrip({ projects, search, pinned, onToggle, onClearPins }: ArtistChipStripProps) {
  return (
    <ChipStrip
      chips={artistChips(projects, search).map((project) => ({
        key: project.id,
        label: project.name,
        selected: pinned.includes(project.id),
      }))}
      onPress={onToggle}
      clearLabel="Clear pinned artists"
      showClear={pinned.length > 0}
      onClear={onClearPins}
    />
  );
}
