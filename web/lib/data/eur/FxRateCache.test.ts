import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DealRecord } from '../records';
import { convertDeal, normalizeDealsToEUR, normalizeDealToEUR } from './dealToEUR';
import { batchFetchByIds } from '@/lib/kevra/batchFetchByIds';
import type { KevraQuery } from '@/lib/kevra/types';
import { gate } from '../test-support/memorySource';
import { FX_TTL_MS, FxRateCache, type FxAnswer } from './FxRateCache';
import { withRatesAhead } from './ratesAhead';

// A scripted rate source that records the code lists it was asked for.
function rateSource(answer: (codes: string[]) => FxAnswer | Promise<FxAnswer>) {
  const asked: string[][] = [];
  const cache = new FxRateCache(async (codes) => {
    asked.push(codes);
    return answer(codes);
  });
  return { cache, asked };
}

const fixedRates = (rates: Record<string, unknown>) => () => ({ date: '2025-03-01', rates });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2025-03-01T12:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('ensureFxRates', () => {
  it('asks once for the missing codes, upper case, sorted, without EUR and empties', async () => {
    const { cache, asked } = rateSource(fixedRates({ usd: 2, GBP: '0.5', CHF: 4 }));
    await cache.ensure(['gbp', 'USD', 'eur', '', null, 'usd']);
    expect(asked).toEqual([['GBP', 'USD']]);
    expect(cache.rates.get('USD')).toEqual({ eurPer: 0.5, asOf: '2025-03-01', fetchedAt: Date.now() });
    expect(cache.rates.get('GBP')?.eurPer).toBe(2);
    expect(cache.rates.get('CHF')?.eurPer).toBe(0.25);
    await cache.ensure(['USD', 'GBP', 'EUR']);
    expect(asked).toHaveLength(1);
  });

  it.each([
    ['zero', 0],
    ['negative', -1.2],
    ['not a number', 'abc'],
    ['partly a number', '1.2x'],
    ['empty text', ''],
    ['null', null],
  ])('stores no rate for a %s value, and asks again next time', async (_name, value) => {
    const { cache, asked } = rateSource(fixedRates({ SEK: value }));
    await cache.ensure(['SEK']);
    expect(cache.rates.has('SEK')).toBe(false);
    await cache.ensure(['SEK']);
    expect(asked).toEqual([['SEK'], ['SEK']]);
  });

  it.each([
    ['exactly 24 hours old', FX_TTL_MS, 0],
    ['a millisecond past 24 hours', FX_TTL_MS + 1, 1],
    ['an hour old', 3_600_000, 0],
  ])('a rate %s is asked again %i times', async (_name, age, requests) => {
    const { cache, asked } = rateSource(fixedRates({ USD: 2 }));
    await cache.ensure(['USD']);
    vi.setSystemTime(Date.now() + age);
    await cache.ensure(['USD']);
    expect(asked).toHaveLength(1 + requests);
  });

  it('shares a pending request for the same code set; a different set sends its own', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { cache, asked } = rateSource(async () => {
      await gate;
      return { date: 'd', rates: { USD: 2, GBP: 4 } };
    });
    const first = cache.ensure(['USD']);
    const second = cache.ensure(['usd']);
    const other = cache.ensure(['USD', 'GBP']);
    expect(cache.pending.size).toBe(2);
    release();
    await Promise.all([first, second, other]);
    expect(asked).toEqual([['USD'], ['GBP', 'USD']]);
    expect(cache.pending.size).toBe(0);
  });

  it('fails with a failed request, forgets it, and asks again next time', async () => {
    let fail = true;
    const { cache, asked } = rateSource(() => {
      if (fail) throw new Error('convert-currencies unavailable');
      return { rates: { USD: 2 } };
    });
    await expect(cache.ensure(['USD'])).rejects.toThrow('convert-currencies unavailable');
    expect(cache.pending.size).toBe(0);
    fail = false;
    await cache.ensure(['USD']);
    expect(asked).toHaveLength(2);
    expect(cache.rates.get('USD')?.eurPer).toBe(0.5);
  });

  it('a clear forgets rates, and a request that lands after it does not refill them', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const { cache } = rateSource(async () => (await gate, { rates: { USD: 2 } }));
    const underWay = cache.ensure(['USD']);
    cache.clear();
    release();
    await underWay;
    expect(cache.rates.size).toBe(0);
  });
});

describe('normalizeDealToEUR', () => {
  const deal: DealRecord = {
    id: 7,
    currency: 'usd',
    due_to_artist: 150,
    due_to_booker: '10.5',
    fee: '40',
    ticket_price: 'n/a',
    ticket_price_gross: 30,
    venue_costs: null,
    bookings_fee_vat: 0,
    commission_amount: '8 USD',
    withholding_tax: undefined,
    bookings_fee_percentage: 20,
    bookings_fee_type: 'exclusive',
    title: 'kept',
  };

  it('converts the nine money members with the upper-case code and marks the deal EUR', async () => {
    const { cache } = rateSource(fixedRates({ USD: 2 }));
    const converted = await normalizeDealToEUR(deal, cache);
    expect(converted).toEqual({
      ...deal,
      currency: 'EUR',
      due_to_artist: 75,
      due_to_booker: 5.25,
      fee: 20,
      ticket_price: 'n/a',
      ticket_price_gross: '15',
      venue_costs: null,
      bookings_fee_vat: 0,
      commission_amount: 4,
      withholding_tax: undefined,
    });
    expect(deal.currency).toBe('usd');
  });

  it.each([
    ['no currency', { ...deal, currency: undefined }],
    ['an empty currency', { ...deal, currency: '' }],
    ['EUR in lower case', { ...deal, currency: 'eur' }],
  ])('passes a deal with %s through as the very same record, asking nothing', async (_name, input) => {
    const { cache, asked } = rateSource(fixedRates({}));
    expect(await normalizeDealToEUR(input, cache)).toBe(input);
    expect(asked).toEqual([]);
  });

  it.each([
    ['an unknown currency', fixedRates({ USD: 2 })],
    ['a zero rate', fixedRates({ XAF: 0 })],
    ['a failed rate request', () => Promise.reject(new Error('down'))],
  ])('passes a deal with %s on unchanged', async (_name, answer) => {
    const { cache } = rateSource(answer as () => FxAnswer);
    const input = { ...deal, currency: 'XAF' };
    expect(await normalizeDealToEUR(input, cache)).toBe(input);
  });

  it('converts ten deals of one currency with one request', async () => {
    const { cache, asked } = rateSource(fixedRates({ GBP: 0.8 }));
    const deals = Array.from({ length: 10 }, (_, i) => ({ id: i, currency: 'GBP', fee: 8 }));
    const converted = await Promise.all(deals.map((d) => normalizeDealToEUR(d, cache)));
    expect(asked).toEqual([['GBP']]);
    expect(converted.every((d) => d.fee === 10 && d.currency === 'EUR')).toBe(true);
  });

  it.each([
    [0.1, '0.1'],
    [5, '5'],
    [1e-7, '1e-7'],
    [1e21, '1e+21'],
    [123456789012345680000, '123456789012345680000'],
  ])('writes a converted gross ticket price of %d as %s', (value, text) => {
    expect(convertDeal({ ticket_price_gross: value }, 1).ticket_price_gross).toBe(text);
  });
});

describe('normalizeDealsToEUR', () => {
  const deals: DealRecord[] = [
    { id: 1, currency: 'usd', fee: 10 },
    { id: 2, currency: 'GBP', fee: 10 },
    { id: 3, fee: 10 },
    { id: 4, currency: 'XAF', fee: 10 },
    { id: 5, currency: 'USD', fee: '4' },
  ];

  it('asks once for the currencies of all the deals and converts each as one deal would be', async () => {
    const { cache, asked } = rateSource(fixedRates({ USD: 2, GBP: 0.5 }));
    const converted = await normalizeDealsToEUR(deals, cache);
    expect(asked).toEqual([['GBP', 'USD', 'XAF']]);
    expect(converted).toEqual([
      { id: 1, currency: 'EUR', fee: 5 },
      { id: 2, currency: 'EUR', fee: 20 },
      deals[2],
      deals[3],
      { id: 5, currency: 'EUR', fee: 2 },
    ]);
    expect(converted[2]).toBe(deals[2]);
    expect(converted[3]).toBe(deals[3]);
  });

  it('passes every deal on unchanged when the rate request fails, without asking again', async () => {
    const { cache, asked } = rateSource(() => Promise.reject(new Error('down')));
    const converted = await normalizeDealsToEUR(deals, cache);
    expect(asked).toHaveLength(1);
    converted.forEach((deal, i) => expect(deal).toBe(deals[i]));
  });
});

describe('withRatesAhead', () => {
  it("asks for the rates of the first deals to arrive while the read's other requests are still out", async () => {
    const { cache, asked } = rateSource(fixedRates({ USD: 2, GBP: 0.5 }));
    const laterChunks = gate();
    const fetchPage = async (query: KevraQuery) => {
      const ids = (query['id[]'] as string[]).map(Number);
      if (ids[0] !== 1) await laterChunks.promise;
      return { data: ids.map((id) => ({ id, currency: id % 2 ? 'USD' : 'GBP', fee: 10 })) };
    };
    const ahead = withRatesAhead(fetchPage, cache);
    const read = batchFetchByIds(
      Array.from({ length: 400 }, (_, i) => i + 1),
      ahead.fetchPage,
    );
    await vi.waitFor(() => expect(asked).toEqual([['GBP', 'USD']]));
    laterChunks.open();
    const converted = await normalizeDealsToEUR([...(await read).values()], cache, ahead.started());
    expect(asked).toHaveLength(1);
    expect(converted.slice(0, 2)).toEqual([
      { id: 1, currency: 'EUR', fee: 5 },
      { id: 2, currency: 'EUR', fee: 20 },
    ]);
  });
});
