import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { ACCOUNT_SERVICE_PUBLIC_KEY, ACCOUNT_SERVICE_URL } from '../settings';
import { LEGACY_AUTH_KEYS } from '../storage/keys';
import { accountServiceFetch } from './account-fetch';
import { authSessionStore } from './session-store';

// The one account-service client. It keeps its session in memory; this
// module persists it in local storage, restores it at start and mirrors
// every change.
export const centralAuthClient: SupabaseClient = createClient(ACCOUNT_SERVICE_URL, ACCOUNT_SERVICE_PUBLIC_KEY, {
  auth: { persistSession: false, autoRefreshToken: true, storageKey: 'central_auth' },
  global: { fetch: accountServiceFetch },
});

let sessionStore: typeof authSessionStore | null = null;
let restoreFinished = false;

function removeLegacyKeys(): void {
  for (const key of LEGACY_AUTH_KEYS) {
    try {
      if (localStorage.getItem(key) !== null) {
        console.log('[Auth] Migrating: removing legacy key:', key);
        localStorage.removeItem(key);
      }
    } catch {
      // one key's failure does not stop the other
    }
  }
}

async function restoreSession(): Promise<void> {
  try {
    removeLegacyKeys();
    sessionStore = authSessionStore;
    const stored = sessionStore.get();
    if (stored) {
      if (stored.access_token && stored.refresh_token) {
        const { error } = await centralAuthClient.auth.setSession({
          access_token: stored.access_token,
          refresh_token: stored.refresh_token,
        });
        if (error) {
          console.warn('[Auth] Stored session invalid, clearing:', error.message);
          sessionStore.clear();
        }
      } else {
        sessionStore.clear();
      }
    }
    centralAuthClient.auth.onAuthStateChange((_event, session) => {
      if (!restoreFinished) return;
      if (session) {
        authSessionStore.set(session);
      } else {
        authSessionStore.clear();
      }
    });
  } catch (error) {
    console.error('[Auth] Hydration failed:', error);
  }
  restoreFinished = true;
}

// Resolves once the stored session has been restored or dropped; never fails.
export const authReady: Promise<void> = typeof window === 'undefined' ? Promise.resolve() : restoreSession();

export function clearAuthSession(): void {
  sessionStore?.clear();
}
