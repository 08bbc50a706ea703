'use client';

import { Search, X } from 'lucide-react';

export function ArtistSearchField({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <div className="relative flex items-center">
      <Search aria-hidden className="pointer-events-none absolute left-3 h-3.5 w-3.5 text-zinc-500" />
      <input
        type="text"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder="Search artist"
        aria-label="Search artist"
        className="w-full rounded-md border border-white/10 bg-zinc-900/40 py-2 pr-9 pl-9 text-xs text-zinc-100 placeholder:text-zinc-500 focus:border-zinc-600"
      />
      {value !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange('')}
          className="absolute right-2 rounded-sm p-1 text-zinc-400 hover:text-white"
        >
          <X className="h-3.5 w-3.5" />
        </button>
      )}
    </div>
  );
}
