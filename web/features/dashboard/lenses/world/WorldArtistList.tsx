'use client';

import { X } from 'lucide-react';
import { formatCurrency } from '../../analytics/formatters';
import { SearchField } from '../shared/SearchField';
import { listedArtists, type WorldArtist } from './worldArtists';

interface WorldArtistListProps {
  artists: readonly WorldArtist[];
  search: string;
  onSearchChange: (search: string) => void;
  pinned: readonly number[];
  onToggle: (projectId: number) => void;
}

function ArtistFigures({ artist }: { artist: WorldArtist }) {
  return (
    <span className="text-[10px] text-zinc-400">{`${artist.eventCount} • ${formatCurrency(artist.revenue)}`}</span>
  );
}

export function WorldArtistList({ artists, search, onSearchChange, pinned, onToggle }: WorldArtistListProps) {
  const listed = listedArtists(artists, search, pinned);
  return (
    <div className="flex flex-col gap-4">
      <SearchField value={search} onChange={onSearchChange} placeholder="Search artist" />
      {listed.pinned.length > 0 && (
        <ul className="flex flex-col gap-2">
          {listed.pinned.map((artist) => (
            <li key={artist.projectId}>
              <button
                type="button"
                aria-pressed
                onClick={() => onToggle(artist.projectId)}
                className="group flex w-full flex-col items-start gap-0.5 rounded-md border border-white/20 px-3 py-2 text-left text-white"
              >
                <span className="flex items-center gap-1.5 text-xs font-extrabold">
                  <X aria-hidden className="hidden h-3 w-3 shrink-0 group-hover:block group-focus-visible:block" />
                  {artist.name}
                </span>
                <ArtistFigures artist={artist} />
              </button>
            </li>
          ))}
        </ul>
      )}
      <ul className="flex flex-col divide-y divide-white/10">
        {listed.others.map((artist) => (
          <li key={artist.projectId}>
            <button
              type="button"
              aria-pressed={false}
              onClick={() => onToggle(artist.projectId)}
              className="flex w-full flex-col items-start gap-0.5 py-2 text-left text-zinc-200 transition-transform duration-300 hover:translate-x-1 hover:text-white"
            >
              <span className="text-xs font-extrabold">{artist.name}</span>
              <ArtistFigures artist={artist} />
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
