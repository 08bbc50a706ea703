import { ShellStore } from '../desktop/store';

export const SETTINGS_STORE_FILE = '.settings.dat';

let handle: ShellStore | null = null;
let pendingLoad: Promise<ShellStore> | null = null;

// The settings store file, loaded once and shared; overlapping first calls
// wait for the same load. A failed load is passed on and the next call tries
// again.
export async function settingsStore(): Promise<ShellStore> {
  if (handle) return handle;
  if (pendingLoad) return pendingLoad;
  pendingLoad = ShellStore.load(SETTINGS_STORE_FILE);
  try {
    handle = await pendingLoad;
    return handle;
  } finally {
    pendingLoad = null;
  }
}

export function resetSettingsStoreForTesting(): void {
  handle = null;
  pendingLoad = null;
}
