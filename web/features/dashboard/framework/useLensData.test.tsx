import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GlobalRefreshProvider, useGlobalRefresh } from '@/lib/data/GlobalRefreshProvider';
import { AppError } from '@/lib/errors/AppError';
import { LensCacheProvider, useLensCache } from './LensCacheProvider';
import { renderSignedIn, resetStorage } from './test-support/session';
import type { LensFilters } from './types';
import { useLensData, type LensData } from './useLensData';

const LENS = 'totals:1';

// Each call of the fetch waits until the test answers it.
function controllableFetch() {
  const calls: {
    filters?: LensFilters;
    resolve: (value: unknown) => Promise<void>;
    reject: (error: unknown) => Promise<void>;
  }[] = [];
  const fetchData = (filters?: LensFilters) =>
    new Promise<unknown>((resolve, reject) => {
      calls.push({
        filters,
        resolve: (value) => act(async () => resolve(value)),
        reject: (error) => act(async () => reject(error)),
      });
    });
  return { calls, fetchData };
}

let lens: LensData<unknown>;
let requestGlobalRefresh: () => void;
let cache: ReturnType<typeof useLensCache>;
let source: ReturnType<typeof controllableFetch>;

function Lens({ lensId, filters }: { lensId: string; filters?: LensFilters }) {
  // A new fetch function on every render, as lens views write them.
  lens = useLensData({ lensId, filters, fetchData: (current) => source.fetchData(current), maxCacheAge: 24 });
  requestGlobalRefresh = useGlobalRefresh().requestGlobalRefresh;
  cache = useLensCache();
  return null;
}

async function mountLens(filters?: LensFilters) {
  const tree = (shown: boolean, current?: LensFilters) => (
    <GlobalRefreshProvider>
      <LensCacheProvider>{shown && <Lens lensId={LENS} filters={current} />}</LensCacheProvider>
    </GlobalRefreshProvider>
  );
  const view = await renderSignedIn(tree(true, filters), 'u1');
  return {
    rerender: (next?: LensFilters) => act(async () => view.rerender(tree(true, next))),
    hide: () => act(async () => view.rerender(tree(false))),
  };
}

let logs: string[];
let errors: unknown[][];
beforeEach(() => {
  resetStorage();
  source = controllableFetch();
  logs = [];
  errors = [];
  vi.spyOn(console, 'debug').mockImplementation((line: string) => void logs.push(line));
  vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void errors.push(args));
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2025-05-01T12:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const fetching = (bypass: boolean, changed: boolean) =>
  `[${LENS}] Fetching data (bypassCache: ${bypass}, filtersChanged: ${changed})`;

describe('loads at start', () => {
  it('runs the cache-aware load, then the bypassing one', async () => {
    await mountLens();
    expect(lens).toMatchObject({ data: null, loading: true, error: null, lastCachedAt: null });
    expect(logs).toEqual([fetching(false, false), fetching(true, false)]);
    expect(source.calls).toHaveLength(2);
  });

  type Call = (typeof source.calls)[number];
  it.each([
    ['succeeds before the latest ends', true, (call: Call) => call.resolve('stale')],
    ['fails before the latest ends', true, (call: Call) => call.reject(new Error('500'))],
    ['succeeds after the latest ended', false, (call: Call) => call.resolve('stale')],
    ['fails after the latest ended', false, (call: Call) => call.reject(new Error('500'))],
  ])('an overtaken load that %s applies nothing', async (_case, overtakenFirst, settle) => {
    await mountLens();
    const [overtaken, latest] = source.calls;
    if (overtakenFirst) {
      await settle(overtaken);
      expect(lens).toMatchObject({ data: null, loading: true, error: null, lastCachedAt: null });
      await latest.resolve('fresh');
    } else {
      await latest.resolve('fresh');
      await settle(overtaken);
    }
    expect(lens).toMatchObject({
      data: 'fresh',
      loading: false,
      error: null,
      lastCachedAt: new Date('2025-05-01T12:00:00Z'),
    });
    expect(cache.getCache(LENS)?.data).toBe('fresh');
    expect(errors).toEqual([]);
  });

  it('titles a failure by the status the transport gave it, whatever its text', async () => {
    await mountLens();
    const failure = new AppError('service', 'Failed to fetch events (ID: 500): Not Found (404)', { status: 404 });
    await source.calls[1].reject(failure);
    expect(lens).toMatchObject({ error: 'Data not found', errorDetails: 'The requested data could not be found.' });
    expect(errors).toEqual([[`Failed to load data for lens ${LENS}:`, failure]]);
  });

  it('shows a fresh entry at once and still fetches past it', async () => {
    const first = await mountLens({ statuses: ['option'] });
    await source.calls[1].resolve('kept');
    await first.hide();
    vi.setSystemTime(new Date('2025-05-01T12:01:30Z'));
    logs.length = 0;

    await first.rerender({ statuses: ['option'] });
    expect(logs).toEqual([`[${LENS}] Using cached data (age: 1.5m)`, fetching(true, false)]);
    expect(lens).toMatchObject({ data: 'kept', loading: true });
    expect(source.calls).toHaveLength(3);
  });
  it('never takes an entry stored with other filters, as world lenses share one', async () => {
    const march = { startDate: '2025-03-01', endDate: '2025-03-31', statuses: [] };
    const first = await mountLens(march);
    await source.calls[1].resolve('march figures');
    await first.hide();
    logs.length = 0;

    await first.rerender({ ...march, startDate: '2025-02-01' });
    expect(logs).toEqual([fetching(false, false), fetching(true, false)]);
    expect(lens).toMatchObject({ data: null, loading: true });
    await source.calls[3].resolve('february figures');
    expect(lens).toMatchObject({ data: 'february figures', loading: false });
  });
});

describe('loads after start', () => {
  async function settledLens(filters?: LensFilters) {
    const view = await mountLens(filters);
    await source.calls[0].resolve('a');
    await source.calls[1].resolve('b');
    logs.length = 0;
    return view;
  }

  it('never fetches again for a re-render with equal filters and a new fetch function', async () => {
    const view = await settledLens({ startDate: '2025-01-01', statuses: ['confirmed'] });
    await view.rerender({ startDate: '2025-01-01', statuses: ['confirmed'] });
    await view.rerender({ startDate: '2025-01-01', statuses: ['confirmed'] });
    expect(source.calls).toHaveLength(2);
    expect(lens).toMatchObject({ data: 'b', loading: false });
  });

  it('a filter change always fetches, past a fresh entry, with the new filters', async () => {
    const view = await settledLens({ statuses: ['confirmed'] });
    expect(cache.isCacheValid(LENS)).toBe(true);
    await view.rerender({ statuses: ['option'] });
    expect(logs).toEqual([fetching(true, true)]);
    expect(source.calls[2].filters).toEqual({ statuses: ['option'] });
    await source.calls[2].resolve('c');
    expect(cache.getCache(LENS)).toMatchObject({ data: 'c', filters: { statuses: ['option'] } });

    // The new filters are now the last fetched ones.
    await view.rerender({ statuses: ['option'] });
    act(() => lens.refresh());
    expect(source.calls).toHaveLength(4);
    expect(logs.at(-1)).toBe(fetching(false, false));
  });

  it('refresh drops the fresh entry and fetches', async () => {
    await settledLens();
    act(() => lens.refresh());
    expect(logs).toEqual([fetching(false, false)]);
    expect(lens).toMatchObject({ loading: true, lastCachedAt: null });
    vi.setSystemTime(new Date('2025-05-01T13:00:00Z'));
    await source.calls[2].resolve('again');
    expect(lens).toMatchObject({ data: 'again', loading: false, lastCachedAt: new Date('2025-05-01T13:00:00Z') });
  });

  it('a failing lens keeps its data and fetches again only on retry, filter change or global refresh', async () => {
    const view = await settledLens({ statuses: [] });
    act(() => requestGlobalRefresh());
    const failure = new Error('Internal Server Error (500)');
    await source.calls[2].reject(failure);
    expect(lens).toMatchObject({
      data: 'b',
      loading: false,
      error: 'Server error',
      errorDetails: 'The server encountered an error. Please try again.',
    });
    expect(errors).toEqual([[`Failed to load data for lens ${LENS}:`, failure]]);
    expect(cache.getCache(LENS)?.data).toBe('b');

    await view.rerender({ statuses: [] });
    expect(source.calls).toHaveLength(3);

    act(() => lens.refresh());
    expect(lens.error).toBeNull();
    await source.calls[3].reject(new Error('Request timeout'));
    expect(lens.error).toBe('Connection error');
    await view.rerender({ statuses: ['interest'] });
    await source.calls[4].reject(new Error(''));
    expect(lens).toMatchObject({ error: '', errorDetails: '' });
    act(() => requestGlobalRefresh());
    expect(source.calls).toHaveLength(6);
    expect(logs.at(-1)).toBe(fetching(true, true));
  });

  it('a load running when the lens goes away applies nothing to the cache', async () => {
    const view = await settledLens();
    act(() => lens.refresh());
    await view.hide();
    await source.calls[2].resolve('late');
    expect(cache.getCache(LENS)).toBeNull();
  });
});
