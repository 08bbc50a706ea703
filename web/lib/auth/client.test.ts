import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The restore runs when the module loads, so each case imports it afresh.
async function loadClientModule() {
  vi.resetModules();
  return import('./client');
}

describe('session restore at start', () => {
  let fetchSpy: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    localStorage.clear();
    fetchSpy = vi.spyOn(globalThis, 'fetch');
  });
  afterEach(() => vi.restoreAllMocks());

  it('with no record sends nothing and resolves authReady', async () => {
    const log = vi.spyOn(console, 'log');
    const { authReady } = await loadClientModule();
    await authReady;
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(log).not.toHaveBeenCalled();
  });

  it('removes the two older keys with one line each', async () => {
    localStorage.setItem('central_auth', '{}');
    localStorage.setItem('sb-central-auth-token', 'x');
    localStorage.setItem('unrelated', 'kept');
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const { authReady } = await loadClientModule();
    await authReady;
    expect(log.mock.calls).toEqual([
      ['[Auth] Migrating: removing legacy key:', 'central_auth'],
      ['[Auth] Migrating: removing legacy key:', 'sb-central-auth-token'],
    ]);
    expect(Object.keys(localStorage)).toEqual(['unrelated']);
  });

  it.each([
    ['not JSON', '{oops'],
    ['without refresh token', JSON.stringify({ access_token: 'a' })],
    ['with an empty access token', JSON.stringify({ access_token: '', refresh_token: 'r' })],
  ])('drops a record %s without a request', async (_name, text) => {
    localStorage.setItem('central_auth_session', text);
    const warn = vi.spyOn(console, 'warn');
    const { authReady } = await loadClientModule();
    await authReady;
    expect(localStorage.getItem('central_auth_session')).toBeNull();
    expect(fetchSpy).not.toHaveBeenCalled();
    // (re-importing makes the client library warn about a second instance)
    expect(warn.mock.calls.filter(([first]) => String(first).startsWith('[Auth]'))).toEqual([]);
  });

  it('clearAuthSession removes the record once the store exists', async () => {
    const { authReady, clearAuthSession } = await loadClientModule();
    await authReady;
    localStorage.setItem('central_auth_session', '{"access_token":"a","refresh_token":"r"}');
    clearAuthSession();
    expect(localStorage.getItem('central_auth_session')).toBeNull();
  });
});
