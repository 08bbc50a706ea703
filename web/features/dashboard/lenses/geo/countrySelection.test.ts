import { describe, expect, it } from 'vitest';
import type { CountryGrossRow } from '../../analytics/CountryGrossService';
import {
  continentPresets,
  headlineRows,
  headlineTotal,
  presetCountryList,
  shownCountryRows,
  showsUnknownRow,
  type CountryNarrowing,
} from './countrySelection';

const row = (country: string, gross: number, eventCount = 1): CountryGrossRow => ({ country, gross, eventCount });
// Twelve countries, 12 000 down to 1 000, plus the set-apart row.
const COUNTRIES = [
  'Germany',
  'France',
  'Spain',
  'Italy',
  'Japan',
  'Brazil',
  'Canada',
  'Chile',
  'Kenya',
  'India',
  'Peru',
  'Egypt',
];
const rows = [row('Unknown', 500), ...COUNTRIES.map((name, i) => row(name, (12 - i) * 1000))];
const mapping = {
  Germany: 'Europe',
  France: 'Europe',
  Spain: 'Europe',
  Italy: 'Europe',
  Japan: 'Asia',
  India: 'Asia',
  Brazil: 'South America',
  Chile: 'South America',
  Peru: 'South America',
  Canada: 'North America',
  Kenya: 'Africa',
  Egypt: 'Africa',
  Unknown: 'Unknown',
};
const plain: CountryNarrowing = { search: '', preset: null, mapping };
const names = (shown: { row: CountryGrossRow }[]) => shown.map((entry) => entry.row.country);

describe('continent presets', () => {
  it('asks for the distinct, trimmed, non-empty names in alphabetical order', () => {
    expect(presetCountryList(['Spain', ' Germany', '', 'Germany', '  ', 'Austria'])).toEqual([
      'Austria',
      'Germany',
      'Spain',
    ]);
    expect(presetCountryList(['', ' '])).toEqual([]);
  });

  it('offers each continent of the answer once, alphabetically, and nothing that is not a name', () => {
    expect(continentPresets({ ...mapping, Mars: 7, Void: '' })).toEqual([
      'Africa',
      'Asia',
      'Europe',
      'North America',
      'South America',
      'Unknown',
    ]);
  });
});

describe('headline and ranked list', () => {
  it.each([
    ['nothing narrows: every row, the "Unknown" amount included', [], plain, 78_500],
    ['a search, trimmed and case-folded', [], { ...plain, search: '  SPA ' }, 10_000],
    ['a continent', [], { ...plain, preset: 'Africa' }, 5_000],
    ['a continent without a mapping narrows nothing', [], { ...plain, preset: 'Africa', mapping: null }, 78_500],
    ['pins, whatever the search hides', ['Germany', 'Peru', 'Kenya'], { ...plain, search: 'fra' }, 18_000],
  ])('headline: %s', (_case, pinned, narrowing, total) => {
    expect(headlineTotal(headlineRows(rows, pinned, narrowing))).toBe(total);
  });

  it('lists the top five by gross, never the "Unknown" row, each as a share of the headline', () => {
    const shown = shownCountryRows(rows, [], plain, 78_500);
    expect(names(shown)).toEqual(['Germany', 'France', 'Spain', 'Italy', 'Japan']);
    expect(shown[0]).toMatchObject({ isPinned: false, pct: (12_000 / 78_500) * 100 });
  });

  it('lists every country of a chosen continent', () => {
    expect(names(shownCountryRows(rows, [], { ...plain, preset: 'South America' }, 9_000))).toEqual([
      'Brazil',
      'Chile',
      'Peru',
    ]);
  });

  it('shows only the pinned rows that match, else the top five unpinned matches', () => {
    const pinned = ['Peru', 'Germany', 'Kenya'];
    expect(
      shownCountryRows(rows, pinned, plain, 18_000).map(({ row: { country }, isPinned }) => [country, isPinned]),
    ).toEqual([
      ['Germany', true],
      ['Kenya', true],
      ['Peru', true],
    ]);
    expect(names(shownCountryRows(rows, pinned, { ...plain, search: 'a' }, 18_000))).toEqual(['Germany', 'Kenya']);
    expect(names(shownCountryRows(rows, pinned, { ...plain, search: 'u' }, 18_000))).toEqual(['Peru']);
    expect(names(shownCountryRows(rows, ['Egypt'], { ...plain, search: 'an' }, 1_000))).toEqual([
      'Germany',
      'France',
      'Japan',
      'Canada',
    ]);
  });

  it('gives no share when the headline is not positive, and counts missing amounts as 0', () => {
    const odd = [row('Austria', Number.NaN), row('Belgium', 0)];
    expect(headlineTotal(odd)).toBe(0);
    expect(shownCountryRows(odd, [], plain, 0).map((entry) => entry.pct)).toEqual([0, 0]);
  });
});

describe('the set-apart "Unknown" row', () => {
  const unknown = row('Unknown', 500);
  it.each([
    ['nothing narrows and it has revenue', unknown, [], plain, true],
    ['a search', unknown, [], { ...plain, search: 'x' }, false],
    ['a chosen continent', unknown, [], { ...plain, preset: 'Asia' }, false],
    ['a pin', unknown, ['Spain'], plain, false],
    ['no revenue', row('Unknown', 0), [], plain, false],
    ['no such row', undefined, [], plain, false],
  ])('%s', (_case, candidate, pinned, narrowing, shown) => {
    expect(showsUnknownRow(candidate, pinned, narrowing)).toBe(shown);
  });
});
