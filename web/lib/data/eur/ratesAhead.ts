import { readPage } from '@/lib/kevra/pageInfo';
import type { PageFunction } from '@/lib/kevra/types';
import type { DealRecord } from '../records';
import { dealCurrency, type RatesAsked } from './dealToEUR';
import type { FxRateCache } from './FxRateCache';

export interface RatesAhead {
  fetchPage: PageFunction;
  // The rate request started for the first deals that arrived, if any.
  started(): RatesAsked | undefined;
}

// A page function for a read of deals that asks for the rates of the first
// deals to arrive at once, while the read's other requests are still out, so
// that converting the read waits for no further round trip.
export function withRatesAhead(fetchPage: PageFunction, rates: FxRateCache): RatesAhead {
  let asked: RatesAsked | undefined;
  return {
    fetchPage: async (query) => {
      const answer = await fetchPage(query);
      if (!asked) {
        const codes = new Set(readPage(answer).records.map((deal) => dealCurrency(deal as DealRecord)));
        const request = rates.ensure([...codes]);
        // Awaited by the conversion; a failure must not go unhandled meanwhile.
        request.catch(() => undefined);
        asked = { request, codes };
      }
      return answer;
    },
    started: () => asked,
  };
}
