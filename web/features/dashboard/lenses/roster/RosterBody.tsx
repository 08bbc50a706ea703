'use client';

import { X } from 'lucide-react';
import { cn } from '@/ui/cn';
import { formatCurrency } from '../../analytics/formatters';
import type { FormattedRoster } from '../../analytics/RosterFormatter';
import { ArtistSearchField } from '../shared/ArtistSearchField';
import { LensHeadline } from '../shared/LensHeadline';
import { RosterRow } from './RosterRow';
import { listedRosterItems, shownRosterTotal, visibleRosterRows } from './rosterSelection';

interface RosterBodyProps {
  roster: FormattedRoster;
  search: string;
  onSearchChange: (search: string) => void;
  pinned: readonly number[];
  onTogglePin: (projectId: number) => void;
  onClearPins: () => void;
  dimmed: boolean;
}

export function RosterBody({
  roster,
  search,
  onSearchChange,
  pinned,
  onTogglePin,
  onClearPins,
  dimmed,
}: RosterBodyProps) {
  const listed = listedRosterItems(roster.items, search);
  const shownTotal = shownRosterTotal(roster.items, listed, pinned);
  return (
    <div className="flex flex-col gap-4 px-8 py-6">
      <ArtistSearchField value={search} onChange={onSearchChange} />
      {pinned.length > 0 && (
        <button
          type="button"
          onClick={onClearPins}
          className="flex w-full items-center justify-center gap-2 rounded-md border border-white/10 py-1.5 text-[10px] text-zinc-300 uppercase hover:bg-white/5 hover:text-white"
        >
          Clear pinned artists
          <X aria-hidden className="h-3 w-3" />
        </button>
      )}
      <LensHeadline heading="Total Net Revenue of Selected Roster" amount={formatCurrency(shownTotal)} />
      <ul className={cn('divide-y divide-white/10 transition-opacity duration-500', dimmed && 'opacity-30')}>
        {visibleRosterRows(listed, pinned).map((item) => (
          <li key={item.projectId}>
            <RosterRow
              item={item}
              filteredTotal={shownTotal}
              isPinned={pinned.includes(item.projectId)}
              onClick={onTogglePin}
            />
          </li>
        ))}
      </ul>
    </div>
  );
}
