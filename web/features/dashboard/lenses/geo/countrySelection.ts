import type { CountryGrossRow } from '../../analytics/CountryGrossService';
import { compareLocale } from '../../analytics/localeOrder';
import type { NameMapping } from '../../analytics/mappingStorage';
import { amountOf } from '../../analytics/money';

export const UNKNOWN_ROW_COUNTRY = 'Unknown';
const TOP_ROWS = 5;

// What narrows the rows besides the pins: the search and a chosen continent.
export interface CountryNarrowing {
  search: string;
  preset: string | null;
  mapping: NameMapping | null;
}

export interface ShownCountryRow {
  row: CountryGrossRow;
  pct: number;
  isPinned: boolean;
}

export const grossOf = (row: Pick<CountryGrossRow, 'gross'>) => amountOf(row.gross);

function continentOf(mapping: NameMapping, country: string): unknown {
  return Object.hasOwn(mapping, country) ? mapping[country] : undefined;
}

function matches(row: CountryGrossRow, { search, preset, mapping }: CountryNarrowing): boolean {
  const needle = search.trim().toLowerCase();
  if (!String(row.country).toLowerCase().includes(needle)) return false;
  return !(preset && mapping) || continentOf(mapping, String(row.country).trim()) === preset;
}

// The list that "collapse-continents" is asked for: distinct, trimmed,
// non-empty names in the locale's order.
export function presetCountryList(countries: readonly unknown[]): string[] {
  const names = new Set(countries.map((country) => String(country ?? '').trim()).filter((name) => name !== ''));
  return [...names].sort(compareLocale);
}

// The continents a mapping names, each once, alphabetically.
export function continentPresets(mapping: NameMapping): string[] {
  const continents = new Set(
    Object.values(mapping).filter((value): value is string => typeof value === 'string' && value !== ''),
  );
  return [...continents].sort(compareLocale);
}

// The rows behind the headline: the pinned countries when any is pinned
// (whatever the search hides), else the rows the search and continent leave.
export function headlineRows(
  rows: readonly CountryGrossRow[],
  pinned: readonly string[],
  narrowing: CountryNarrowing,
): CountryGrossRow[] {
  if (pinned.length > 0) return rows.filter((row) => pinned.includes(row.country));
  return rows.filter((row) => matches(row, narrowing));
}

export function headlineTotal(rows: readonly CountryGrossRow[]): number {
  return rows.reduce((sum, row) => sum + grossOf(row), 0);
}

export function unknownRowOf(rows: readonly CountryGrossRow[]): CountryGrossRow | undefined {
  return rows.find((row) => row.country === UNKNOWN_ROW_COUNTRY);
}

export function countryPct(gross: number, total: number): number {
  return total > 0 ? (gross / total) * 100 : 0;
}

// The ranked list: matching rows, largest gross first, never the "Unknown"
// row. Pinned rows that match are shown alone; otherwise the top five, or
// the whole continent while one is chosen.
export function shownCountryRows(
  rows: readonly CountryGrossRow[],
  pinned: readonly string[],
  narrowing: CountryNarrowing,
  total: number,
): ShownCountryRow[] {
  const listed = rows
    .filter((row) => row.country !== UNKNOWN_ROW_COUNTRY && matches(row, narrowing))
    .sort((a, b) => grossOf(b) - grossOf(a));
  const pinnedRows = listed.filter((row) => pinned.includes(row.country));
  const shown = pinnedRows.length > 0 ? pinnedRows : narrowing.preset ? listed : listed.slice(0, TOP_ROWS);
  return shown.map((row) => ({ row, pct: countryPct(grossOf(row), total), isPinned: pinnedRows.length > 0 }));
}

// The dimmed "Unknown" row stands under the list only while nothing narrows it.
export function showsUnknownRow(
  unknown: CountryGrossRow | undefined,
  pinned: readonly string[],
  { search, preset }: CountryNarrowing,
): unknown is CountryGrossRow {
  return unknown !== undefined && search.trim() === '' && !preset && pinned.length === 0 && grossOf(unknown) > 0;
}
