import { act, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LensCacheProvider, useLensCache, type LensCacheContextValue } from './LensCacheProvider';
import { renderSignedIn, resetStorage } from './test-support/session';

const KEY = 'lens-cache-data';
let cache: LensCacheContextValue;
function Probe() {
  cache = useLensCache();
  return null;
}
const mount = (userId: string | null) =>
  renderSignedIn(
    <LensCacheProvider>
      <Probe />
    </LensCacheProvider>,
    userId,
  );
const perRunCopy = () => JSON.parse(sessionStorage.getItem(KEY) ?? 'null');
const settled = () => act(() => new Promise((resolve) => setTimeout(resolve, 10)));

beforeEach(resetStorage);
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('isCacheValid', () => {
  it('holds an entry for strictly less than its maximum age', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2025-03-01T10:00:00Z'));
    await mount('u1');
    await settled();
    act(() => cache.setCache('totals:1', { total: 5 }, { statuses: ['option'] }));
    expect(cache.getCache('totals:1')).toEqual({
      data: { total: 5 },
      cachedAt: new Date('2025-03-01T10:00:00Z'),
      filters: { statuses: ['option'] },
    });

    vi.setSystemTime(new Date('2025-03-02T09:59:00Z'));
    expect(cache.isCacheValid('totals:1')).toBe(true);
    expect(cache.isCacheValid('totals:1', 23)).toBe(false);
    vi.setSystemTime(new Date('2025-03-02T10:00:00Z'));
    expect(cache.isCacheValid('totals:1')).toBe(false);
    expect(cache.isCacheValid('totals:1', 24.1)).toBe(true);
    expect(cache.isCacheValid('roster:1')).toBe(false);
  });
});

describe('the per-run copy', () => {
  const storedEntry = { data: [1, 2], cachedAt: '2025-03-01T10:00:00.000Z', filters: { statuses: [] } };

  it('is read back with dates when no one is signed in, and emptied once a user is', async () => {
    sessionStorage.setItem(KEY, JSON.stringify({ 'roster:9': storedEntry }));
    const view = await mount(null);
    await waitFor(() => expect(cache.getCache('roster:9')).not.toBeNull());
    expect(cache.getCache('roster:9')!.cachedAt).toEqual(new Date('2025-03-01T10:00:00Z'));
    expect(cache.getCache('roster:9')!.data).toEqual([1, 2]);

    await view.signIn('u1');
    await settled();
    expect(cache.getCache('roster:9')).toBeNull();
    expect(perRunCopy()).toEqual({});
  });

  it('is emptied when the dashboard opens with a user and when another user takes over', async () => {
    sessionStorage.setItem(KEY, JSON.stringify({ 'roster:9': storedEntry }));
    const view = await mount('u1');
    await settled();
    expect(cache.getCache('roster:9')).toBeNull();
    expect(perRunCopy()).toEqual({});

    act(() => cache.setCache('time:2', 'figures'));
    await settled();
    expect(perRunCopy()).toEqual({ 'time:2': { data: 'figures', cachedAt: expect.any(String) } });
    await view.signIn('u2');
    await settled();
    expect(cache.getCache('time:2')).toBeNull();
    expect(perRunCopy()).toEqual({});
  });

  it('keeps an entry a lens stores right after the dashboard opens', async () => {
    sessionStorage.setItem(KEY, JSON.stringify({ 'roster:9': storedEntry }));
    await mount('u1');
    act(() => cache.setCache('totals:1', 'early'));
    await settled();
    expect(cache.getCache('totals:1')?.data).toBe('early');
    expect(cache.getCache('roster:9')).toBeNull();
    expect(Object.keys(perRunCopy())).toEqual(['totals:1']);
  });

  it('follows every change of the map', async () => {
    await mount('u1');
    await settled();
    act(() => {
      cache.setCache('a', 1);
      cache.setCache('b', 2);
    });
    await settled();
    expect(Object.keys(perRunCopy())).toEqual(['a', 'b']);
    act(() => cache.clearCache('a'));
    await settled();
    expect(Object.keys(perRunCopy())).toEqual(['b']);
    act(() => cache.clearAllCaches());
    await settled();
    expect(perRunCopy()).toEqual({});
    expect(cache.getCache('b')).toBeNull();
  });

  it.each([
    ['getItem', 'Failed to load lens cache from storage:'],
    ['setItem', 'Failed to save lens cache to storage:'],
    ['removeItem', 'Failed to clear lens cache:'],
  ] as const)('a failing %s is reported as "%s" and leaves the map working', async (method, text) => {
    const failure = new Error('storage refused');
    const original = Storage.prototype[method] as (this: Storage, ...args: unknown[]) => unknown;
    vi.spyOn(Storage.prototype, method).mockImplementation(function (this: Storage, ...args: unknown[]) {
      if (this === sessionStorage && args[0] === KEY) throw failure;
      return original.apply(this, args);
    } as never);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await mount('u1');
    await settled();
    act(() => cache.setCache('totals:1', 3));
    await settled();
    expect(logged).toHaveBeenCalledWith(text, failure);
    expect(cache.getCache('totals:1')?.data).toBe(3);
  });
});

it('useLensCache outside its provider fails', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => render(<Probe />)).toThrow('useLensCache must be used within a LensCacheProvider');
});
