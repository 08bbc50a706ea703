'use client';

import { Pin } from 'lucide-react';
import { cn } from '@/ui/cn';
import { formatCurrency } from '../../analytics/formatters';
import type { CountryGrossRow } from '../../analytics/CountryGrossService';
import { grossOf } from './countrySelection';

export interface CountryRowProps {
  row: Pick<CountryGrossRow, 'country' | 'gross' | 'eventCount'>;
  pct: number;
  onClick: (country: string) => void;
  isPinned?: boolean;
  showPin?: boolean;
  // A row that pressing cannot change (the dimmed "Unknown" row).
  disabled?: boolean;
}

const BAR_GRADIENT = 'linear-gradient(to right, #2B99FF, #FA3BA0)';

// A negative country (refunds) or a share above the total draws an empty or full bar, never an invalid one.
const barWidth = (pct: number) => (Number.isFinite(pct) ? Math.min(100, Math.max(0, pct)) : 0);

export function CountryRow({ row, pct, onClick, isPinned = false, showPin = true, disabled = false }: CountryRowProps) {
  return (
    <button
      type="button"
      disabled={disabled}
      aria-pressed={showPin ? isPinned : undefined}
      onClick={() => onClick(row.country)}
      className="group flex w-full flex-col gap-2 py-2 text-left text-white transition-transform duration-300 hover:-translate-y-0.5"
    >
      <span className="flex w-full items-center justify-between gap-4">
        <span className="flex min-w-0 items-center gap-2">
          {showPin && (
            <Pin
              aria-hidden
              size={14}
              fill={isPinned ? 'currentColor' : 'none'}
              className={cn(
                'shrink-0 transition-opacity',
                isPinned ? 'opacity-100' : 'opacity-50 group-hover:opacity-100',
              )}
            />
          )}
          <span className="truncate text-sm font-extrabold">{row.country}</span>
          <span className="shrink-0 text-[10px] text-white/50">{`${row.eventCount ?? 0} events`}</span>
        </span>
        <span className="shrink-0 text-sm">{formatCurrency(grossOf(row))}</span>
      </span>
      <span className="block h-2 w-full overflow-hidden rounded-full bg-white/5">
        <span
          data-testid="country-bar"
          className="block h-full rounded-full transition-[width] duration-700 ease-out"
          style={{ width: `${barWidth(pct)}%`, backgroundImage: BAR_GRADIENT }}
        />
      </span>
    </button>
  );
}
