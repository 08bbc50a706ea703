import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, shellFailure, type FakeShell } from '../../test/fake-shell';
import { resetDesktopProbeForTesting } from './desktop-probe';
import { resetSettingsStoreForTesting } from './settings-store';
import {
  clearDataWhere,
  getData,
  getSessionData,
  removeData,
  removeSessionData,
  resetPerRunMapForTesting,
  saveData,
  saveSessionData,
} from './storage';

function resetHelpers() {
  resetDesktopProbeForTesting();
  resetSettingsStoreForTesting();
  resetPerRunMapForTesting();
  localStorage.clear();
  sessionStorage.clear();
}

describe('in a plain browser', () => {
  beforeEach(resetHelpers);

  it.each([
    ['persistent', saveData, getData, removeData, localStorage],
    ['per-run', saveSessionData, getSessionData, removeSessionData, sessionStorage],
  ] as const)('the %s tier keeps JSON text and reads back equal values', async (_tier, save, get, remove, storage) => {
    const value = { a: [1, 'two', null], b: true };
    await save('k', value);
    expect(storage.getItem('k')).toBe(JSON.stringify(value));
    const read = await get('k');
    expect(read).toEqual(value);
    expect(read).not.toBe(value);

    expect(await get('never-written')).toBeNull();
    storage.setItem('empty', '');
    expect(await get('empty')).toBeNull();
    storage.setItem('text', 'abc');
    expect(await get('text')).toBe('abc');

    await remove('k');
    expect(storage.getItem('k')).toBeNull();
  });

  it('clearDataWhere removes every matching key and nothing else', async () => {
    await saveData('confirmed-integrations-u1', ['kevra']);
    await saveData('confirmed-integrations-u2', ['openai']);
    await saveData('dashboard_lens_instances-u1', []);
    await clearDataWhere((key) => key.includes('confirmed-integrations'));
    expect(Object.keys(localStorage)).toEqual(['dashboard_lens_instances-u1']);
    await clearDataWhere(() => false);
    expect(Object.keys(localStorage)).toEqual(['dashboard_lens_instances-u1']);
  });
});

describe('in the desktop shell', () => {
  let shell: FakeShell;
  beforeEach(() => {
    resetHelpers();
    shell = installFakeShell();
  });
  afterEach(() => shell.uninstall());

  const storeCalls = () => shell.calls.filter((c) => c.cmd.startsWith('plugin:store|')).map((c) => c.cmd.slice(13));

  it('writes the store file and saves after every change, never web storage', async () => {
    await saveData('k', { n: 1 });
    await removeData('gone');
    expect(shell.files.get('.settings.dat')).toEqual({ k: { n: 1 } });
    expect(await getData('k')).toEqual({ n: 1 });
    expect(await getData('missing')).toBeNull();
    expect(storeCalls()).toEqual(['load', 'set', 'save', 'delete', 'save', 'get', 'get']);
    expect(localStorage.length).toBe(0);
  });

  it('loads the store once for operations that start together', async () => {
    await Promise.all([getData('a'), saveData('b', 1), getData('c')]);
    expect(storeCalls().filter((c) => c === 'load')).toHaveLength(1);
  });

  it('a failed load fails the operation and the next one loads again', async () => {
    shell.failNext('plugin:store|load', 'disk unavailable');
    await expect(getData('a')).rejects.toEqual(shellFailure('disk unavailable'));
    await expect(getData('a')).resolves.toBeNull();
    expect(storeCalls().filter((c) => c === 'load')).toHaveLength(2);
  });

  it('clearDataWhere deletes the matching keys and saves once, also when nothing matched', async () => {
    await saveData('confirmed-integrations-u1', ['kevra']);
    await saveData('other', 1);
    shell.calls.length = 0;
    await clearDataWhere((key) => key.includes('confirmed-integrations'));
    expect(storeCalls()).toEqual(['keys', 'delete', 'save']);
    expect(shell.files.get('.settings.dat')).toEqual({ other: 1 });
    shell.calls.length = 0;
    await clearDataWhere(() => false);
    expect(storeCalls()).toEqual(['keys', 'save']);
  });

  it('the per-run tier keeps the very value handed in, in page memory only', async () => {
    const value = { big: [1, 2, 3] };
    await saveSessionData('lens-cache-data', value);
    expect(await getSessionData('lens-cache-data')).toBe(value);
    expect(sessionStorage.length).toBe(0);
    await removeSessionData('lens-cache-data');
    expect(await getSessionData('lens-cache-data')).toBeNull();
    expect(storeCalls()).toEqual([]);
  });
});
