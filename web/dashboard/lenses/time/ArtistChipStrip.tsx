'use client';

import { X } from 'lucide-react';
import { cn } from '@/shared/ui/cn';
import type { RankedArtist } from '../../analytics/ArtistTimeSeriesService';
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
    <div className="flex items-center gap-2">
      {pinned.length > 0 && (
        <button
          type="button"
          aria-label="Clear pinned artists"
          onClick={onClearPins}
          className="shrink-0 rounded-full border border-white/10 p-1 text-zinc-400 hover:text-white"
        >
          <X className="h-3 w-3" />
        </button>
      )}
      <div className="scrollbar-hide flex min-w-0 gap-2 overflow-x-auto">
        {artistChips(projects, search).map((project) => {
          const isPinned = pinned.includes(project.id);
          return (
            <button
              key={project.id}
              type="button"
              aria-pressed={isPinned}
              onClick={() => onToggle(project.id)}
              className={cn(
                'shrink-0 rounded-full border px-3 py-1 text-[10px] whitespace-nowrap uppercase transition-colors',
                isPinned ? 'border-white bg-white text-zinc-900' : 'border-white/10 bg-white/5 text-zinc-300 hover:bg-white/10',
              )}
            >
              {project.name}
            </button>
          );
        })}
      </div>
    </div>
  );
}
