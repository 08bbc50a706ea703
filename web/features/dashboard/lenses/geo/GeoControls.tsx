'use client';

import { X } from 'lucide-react';
import { ChipStrip } from '../shared/ChipStrip';
import { SearchField } from '../shared/SearchField';

interface GeoControlsProps {
  search: string;
  onSearchChange: (search: string) => void;
  presets: readonly string[];
  preset: string | null;
  onChoosePreset: (continent: string) => void;
  onClearPreset: () => void;
  pinnedCount: number;
  onClearPins: () => void;
}

export function GeoControls({
  search,
  onSearchChange,
  presets,
  preset,
  onChoosePreset,
  onClearPreset,
  pinnedCount,
  onClearPins,
}: GeoControlsProps) {
  return (
    <div className="flex flex-col gap-3">
      <SearchField
        value={search}
        onChange={onSearchChange}
        placeholder="Search country"
        clearLabel="Clear search"
        disabled={preset !== null}
      />
      {presets.length > 0 && (
        <ChipStrip
          chips={presets.map((continent) => ({ key: continent, label: continent, selected: continent === preset }))}
          onPress={onChoosePreset}
          clearLabel="Clear continent preset"
          showClear={preset !== null}
          onClear={onClearPreset}
          // Dark text: white on this gradient is below 3:1.
          selectedClassName="gradient-red border-transparent text-zinc-900"
        />
      )}
      {pinnedCount > 0 && (
        <button
          type="button"
          onClick={onClearPins}
          className="flex w-full items-center justify-center gap-2 rounded-md border border-white/10 py-1.5 text-[10px] text-zinc-300 uppercase hover:bg-white/5 hover:text-white"
        >
          Clear pinned countries
          <X aria-hidden className="h-3 w-3" />
        </button>
      )}
    </div>
  );
}
