'use client';

import { useState } from 'react';
import { cn } from '@/ui/cn';
import { StatusMark } from './StatusMark';
import { STATUS_OPTIONS } from './statusOptions';

export interface StatusFilterProps {
  selectedStatuses?: string[];
  onChange: (statuses: string[]) => void;
  onClose: () => void;
}

const NO_STATUSES: string[] = [];
const CAPTION = 'font-anon text-[10px] uppercase';
const BUTTON = 'rounded-md px-3 py-1.5 font-anon text-[10px] uppercase transition-colors';

// Compared by content: callers may hand a fresh list on every render.
const sameList = (a: string[], b: string[]) => a.length === b.length && a.every((value, i) => value === b[i]);

export function StatusFilter({ selectedStatuses = NO_STATUSES, onChange, onClose }: StatusFilterProps) {
  const [working, setWorking] = useState<string[]>(selectedStatuses);
  const [shownSelection, setShownSelection] = useState(selectedStatuses);

  if (!sameList(shownSelection, selectedStatuses)) {
    setShownSelection(selectedStatuses);
    setWorking(selectedStatuses);
  }

  const allSelected = STATUS_OPTIONS.every((option) => working.includes(option.value));

  const toggle = (status: string) =>
    setWorking((current) =>
      current.includes(status) ? current.filter((value) => value !== status) : [...current, status],
    );

  const apply = () => {
    onChange(working);
    onClose();
  };

  // Closing with an emptied working copy keeps the filter applied before.
  const resetOrClose = () => {
    if (working.length > 0) {
      setWorking([]);
      onChange([]);
    }
    onClose();
  };

  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <span className={cn(CAPTION, 'text-zinc-400')}>Event Status</span>
        <button
          type="button"
          onClick={() => setWorking(allSelected ? [] : STATUS_OPTIONS.map((option) => option.value))}
          className={cn(CAPTION, 'text-zinc-400 hover:text-white')}
        >
          {allSelected ? 'Deselect All' : 'Select All'}
        </button>
      </div>
      <div className="flex flex-wrap gap-2">
        {STATUS_OPTIONS.map((option) => {
          const selected = working.includes(option.value);
          return (
            <button
              key={option.value}
              type="button"
              aria-pressed={selected}
              onClick={() => toggle(option.value)}
              className={cn(
                'flex items-center gap-2 rounded-md border border-white/10 px-3 py-1.5 text-zinc-300 transition-colors hover:bg-white/5',
                CAPTION,
                selected && 'bg-white/20 text-white hover:bg-white/20',
              )}
            >
              <StatusMark status={option.value} />
              {option.label}
            </button>
          );
        })}
      </div>
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={apply}
          disabled={working.length === 0}
          className={cn(
            BUTTON,
            'bg-white text-zinc-900 hover:bg-zinc-200 disabled:cursor-not-allowed disabled:opacity-50',
          )}
        >
          Apply
        </button>
        <button
          type="button"
          onClick={resetOrClose}
          className={cn(BUTTON, 'text-zinc-400 hover:bg-white/10 hover:text-white')}
        >
          {working.length > 0 ? 'Reset' : 'Close'}
        </button>
      </div>
    </div>
  );
}
