'use client';

import type { CountryGrossSummary } from '../../analytics/CountryGrossService';
import { formatCurrency } from '../../analytics/formatters';
import { CountryRow } from './CountryRow';
import {
  countryPct,
  grossOf,
  headlineRows,
  headlineTotal,
  shownCountryRows,
  showsUnknownRow,
  unknownRowOf,
  type CountryNarrowing,
} from './countrySelection';

interface GeoBodyProps {
  summary: CountryGrossSummary;
  pinned: readonly string[];
  narrowing: CountryNarrowing;
  onPressRow: (country: string) => void;
  onUnpin: (country: string) => void;
}

const ignore = () => undefined;

export function GeoBody({ summary, pinned, narrowing, onPressRow, onUnpin }: GeoBodyProps) {
  const rows = summary.rows ?? [];
  const total = headlineTotal(headlineRows(rows, pinned, narrowing));
  const noLocationGross = grossOf({ gross: summary.noLocationGross });
  const unknown = unknownRowOf(rows);
  const shown = shownCountryRows(rows, pinned, narrowing, total);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-col gap-2">
        <div className="flex items-start justify-between">
          <div className="flex flex-col gap-1">
            <h3 className="font-anon text-xs text-zinc-400 uppercase">Total Net Revenue</h3>
            <p className="font-mono text-[8px] text-zinc-400 uppercase">Calculated as due to artist + due to booker</p>
          </div>
          <span className="font-anon text-[10px] text-zinc-400 uppercase">{`${summary.eventsCount ?? 0} events`}</span>
        </div>
        <p className="amount-xl">{formatCurrency(total)}</p>
        {noLocationGross > 0 && (
          <p className="font-anon text-[10px] text-zinc-400 uppercase">{`No-location gross: ${formatCurrency(noLocationGross)}`}</p>
        )}
      </div>
      {rows.length === 0 ? (
        <p className="font-anon text-xs text-zinc-400 uppercase">No data for selected period.</p>
      ) : (
        <div className="flex flex-col gap-1">
          <ul className="flex flex-col gap-1">
            {shown.map(({ row, pct, isPinned }) => (
              <li key={row.country}>
                <CountryRow row={row} pct={pct} isPinned={isPinned} onClick={isPinned ? onUnpin : onPressRow} />
              </li>
            ))}
          </ul>
          {showsUnknownRow(unknown, pinned, narrowing) && (
            <div data-testid="unknown-country" className="flex flex-col gap-1 opacity-50">
              <hr className="border-white/10" />
              <CountryRow row={unknown} pct={countryPct(grossOf(unknown), total)} showPin={false} onClick={ignore} disabled />
            </div>
          )}
        </div>
      )}
    </div>
  );
}
