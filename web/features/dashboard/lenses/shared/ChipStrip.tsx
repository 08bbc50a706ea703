'use client';

import { X } from 'lucide-react';
import { cn } from '@/ui/cn';

export interface Chip<K extends string | number> {
  key: K;
  label: string;
  selected: boolean;
}

interface ChipStripProps<K extends string | number> {
  chips: readonly Chip<K>[];
  onPress: (key: K) => void;
  // The cross button before the strip, shown while `showClear`.
  clearLabel: string;
  showClear: boolean;
  onClear: () => void;
  selectedClassName?: string;
}

const SELECTED = 'border-white bg-white text-zinc-900';

// A row of chips scrolling sideways without a visible scroll bar.
export function ChipStrip<K extends string | number>({
  chips,
  onPress,
  clearLabel,
  showClear,
  onClear,
  selectedClassName = SELECTED,
}: ChipStripProps<K>) {
  return (
    <div className="flex items-center gap-2">
      {showClear && (
        <button
          type="button"
          aria-label={clearLabel}
          onClick={onClear}
          className="shrink-0 rounded-full border border-white/10 p-1 text-zinc-400 hover:text-white"
        >
          <X className="h-3 w-3" />
        </button>
      )}
      <div className="scrollbar-hide flex min-w-0 gap-2 overflow-x-auto">
        {chips.map((chip) => (
          <button
            key={chip.key}
            type="button"
            aria-pressed={chip.selected}
            onClick={() => onPress(chip.key)}
            className={cn(
              // The strip clips what lies outside it: the ring is drawn inside the chip.
              'focus-ring-inset shrink-0 rounded-full border px-3 py-1 text-[10px] whitespace-nowrap uppercase transition-colors',
              chip.selected ? selectedClassName : 'border-white/10 bg-white/5 text-zinc-300 hover:bg-white/10',
            )}
          >
            {chip.label}
          </button>
        ))}
      </div>
    </div>
  );
}
