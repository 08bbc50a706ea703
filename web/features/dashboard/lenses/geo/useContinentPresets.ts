'use client';

import { useEffect, useState } from 'react';
import type { CountryGrossRow } from '../../analytics/CountryGrossService';
import { getContinentMapping } from '../../analytics/continentMapping';
import type { NameMapping } from '../../analytics/mappingStorage';
import { continentPresets, presetCountryList } from './countrySelection';

export interface ContinentPresets {
  mapping: NameMapping | null;
  presets: string[];
}

const NONE: ContinentPresets = { mapping: null, presets: [] };

// The continents of the rows' countries, asked for again only when the list
// of row countries changes, so a refetch of the same countries keeps them.
// A failed mapping only takes the presets away.
export function useContinentPresets(rows: readonly CountryGrossRow[] | undefined): ContinentPresets {
  const [state, setState] = useState<ContinentPresets>(NONE);
  const countriesText = rows ? JSON.stringify(rows.map((row) => row.country)) : null;

  useEffect(() => {
    if (countriesText === null) return;
    const countries: unknown[] = JSON.parse(countriesText);
    if (countries.length === 0) {
      setState(NONE);
      return;
    }
    const list = presetCountryList(countries);
    if (list.length === 0) return;
    // An answer for countries the lens no longer shows is dropped.
    let current = true;
    getContinentMapping(list).then(
      (mapping) => {
        if (current) setState({ mapping, presets: continentPresets(mapping) });
      },
      (error) => {
        if (!current) return;
        console.warn('collapse-continents failed', error);
        setState(NONE);
      },
    );
    return () => {
      current = false;
    };
  }, [countriesText]);

  return state;
}
