import { SETTINGS_STORE_FILE } from '../../lib/storage/settings-store';

export const RESTART_AFTER_RESET_MS = 1_500;

// Empties the settings store file and the web view's local storage (the
// account session among it). Only a missing store binding stops the reset;
// a part that cannot be cleared is logged and the rest goes on. True when
// the reset went through.
export async function clearLocalAppData(): Promise<boolean> {
  let binding: typeof import('../../lib/desktop/store');
  try {
    binding = await import('../../lib/desktop/store');
  } catch (error) {
    console.error('Failed to reset app data:', error);
    return false;
  }
  try {
    const store = await binding.ShellStore.load(SETTINGS_STORE_FILE);
    await store.clear();
    await store.save();
  } catch (error) {
    console.warn('Failed to clear settings store:', error);
  }
  try {
    localStorage.clear();
  } catch (error) {
    console.warn('Failed to clear localStorage:', error);
  }
  return true;
}

// A fresh start of the application; when the shell cannot restart it, a
// fresh load of the start document does the same for the page.
export async function restartApplication(): Promise<void> {
  try {
    const { relaunch } = await import('../../lib/desktop/process');
    await relaunch();
  } catch {
    window.location.assign('/');
  }
}
