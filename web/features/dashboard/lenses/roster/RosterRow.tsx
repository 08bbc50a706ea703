'use client';

import { Pin } from 'lucide-react';
import { cn } from '@/ui/cn';
import type { FormattedRosterItem } from '../../analytics/RosterFormatter';

export interface RosterRowProps {
  item: FormattedRosterItem;
  filteredTotal: number;
  onClick: (projectId: number) => void;
  isPinned?: boolean;
}

export const BAR_COLOURS = ['#2B99FF', '#FA3BA0'] as const;
// Dimmed over the lens's dark ground, so that the names and figures on the
// bar keep 4.5:1 (white on the gradient's own colours is 3:1).
export const BAR_OPACITY = 0.55;
const BAR_GRADIENT = `linear-gradient(to right, ${BAR_COLOURS.join(', ')})`;

// Share of the row in the shown total, limited to 0-100; none without a positive total.
export function rosterBarPercent(revenue: number, filteredTotal: number): number {
  const total = Number.isFinite(filteredTotal) ? filteredTotal : 0;
  if (total <= 0) return 0;
  const share = ((Number.isFinite(revenue) ? revenue : 0) / total) * 100;
  return Math.min(100, Math.max(0, share));
}

export function RosterRow({ item, filteredTotal, onClick, isPinned = false }: RosterRowProps) {
  const percent = rosterBarPercent(item.revenue, filteredTotal);
  return (
    <button
      type="button"
      aria-pressed={isPinned}
      onClick={() => onClick(item.projectId)}
      className="group relative flex w-full items-center justify-between gap-4 overflow-hidden px-3 py-2 text-left text-white transition-transform duration-300 hover:-translate-y-0.5"
    >
      <span
        aria-hidden
        className="absolute inset-y-0 left-0"
        style={{ width: `${percent}%`, backgroundImage: BAR_GRADIENT, opacity: BAR_OPACITY }}
      />
      <span className="relative flex min-w-0 items-center gap-2">
        <Pin
          aria-hidden
          size={14}
          fill={isPinned ? 'currentColor' : 'none'}
          className={cn('shrink-0 transition-opacity', isPinned ? 'opacity-100' : 'opacity-50 group-hover:opacity-100')}
        />
        <span className="truncate text-sm font-extrabold">{item.artist}</span>
      </span>
      <span className="relative flex shrink-0 items-center gap-3">
        <span className="text-[10px] text-zinc-200 uppercase">{`${item.formattedDueToArtist} (${item.dueToArtistPct})`}</span>
        <span className="text-sm font-extrabold">{item.formattedRevenue}</span>
      </span>
    </button>
  );
}
