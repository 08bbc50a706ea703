import { probeDesktop } from './desktop-probe';
import { settingsStore } from './settings-store';

// Two tiers of local state. Persistent: the shell's ".settings.dat" store in
// the desktop shell, local storage in a plain browser. Per-run: a map in the
// page's memory in the desktop shell, session storage in a plain browser.

const perRunMap = new Map<string, unknown>();

function readBrowserValue(storage: Storage, key: string): unknown {
  const text = storage.getItem(key);
  if (text === null || text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export async function saveData(key: string, value: unknown): Promise<void> {
  if (await probeDesktop()) {
    const store = await settingsStore();
    await store.set(key, value);
    await store.save();
    return;
  }
  localStorage.setItem(key, JSON.stringify(value));
}

export async function getData<T = unknown>(key: string): Promise<T | null> {
  if (await probeDesktop()) {
    const store = await settingsStore();
    const value = await store.get<T>(key);
    return value === undefined ? null : value;
  }
  return readBrowserValue(localStorage, key) as T | null;
}

export async function removeData(key: string): Promise<void> {
  if (await probeDesktop()) {
    const store = await settingsStore();
    await store.delete(key);
    await store.save();
    return;
  }
  localStorage.removeItem(key);
}

export async function clearDataWhere(predicate: (key: string) => boolean): Promise<void> {
  if (await probeDesktop()) {
    const store = await settingsStore();
    for (const key of await store.keys()) {
      if (predicate(key)) await store.delete(key);
    }
    await store.save();
    return;
  }
  const matching: string[] = [];
  for (let index = 0; index < localStorage.length; index++) {
    const key = localStorage.key(index);
    if (key !== null && predicate(key)) matching.push(key);
  }
  for (const key of matching) localStorage.removeItem(key);
}

export async function saveSessionData(key: string, value: unknown): Promise<void> {
  if (await probeDesktop()) {
    perRunMap.set(key, value);
    return;
  }
  sessionStorage.setItem(key, JSON.stringify(value));
}

export async function getSessionData<T = unknown>(key: string): Promise<T | null> {
  if (await probeDesktop()) {
    return perRunMap.has(key) ? (perRunMap.get(key) as T) : null;
  }
  return readBrowserValue(sessionStorage, key) as T | null;
}

export async function removeSessionData(key: string): Promise<void> {
  if (await probeDesktop()) {
    perRunMap.delete(key);
    return;
  }
  sessionStorage.removeItem(key);
}

export function resetPerRunMapForTesting(): void {
  perRunMap.clear();
}
