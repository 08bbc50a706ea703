'use client';

import type { CountryGrossSummary } from '../../analytics/CountryGrossService';
import { formatCurrency } from '../../analytics/formatters';
import { LensHeadline } from '../shared/LensHeadline';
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
      <LensHeadline heading="Total Net Revenue" eventsCount={summary.eventsCount ?? 0} amount={formatCurrency(total)}>
        {noLocationGross > 0 && (
          <p className="font-anon text-[10px] text-zinc-400 uppercase">{`No-location gross: ${formatCurrency(noLocationGross)}`}</p>
        )}
      </LensHeadline>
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
              <CountryRow
                row={unknown}
                pct={countryPct(grossOf(unknown), total)}
                showPin={false}
                onClick={ignore}
                disabled
              />
            </div>
          )}
        </div>
      )}
    </div>
  );
}
