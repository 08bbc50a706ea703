import { AUTH_SESSION_KEY } from '../storage/keys';

export interface StoredSession {
  access_token?: string;
  refresh_token?: string;
  [member: string]: unknown;
}

// The persisted account session, always in the web view's local storage
// (also in the desktop shell).
export const authSessionStore = {
  get(): StoredSession | null {
    try {
      const text = localStorage.getItem(AUTH_SESSION_KEY);
      if (!text) return null;
      return JSON.parse(text) as StoredSession;
    } catch {
      localStorage.removeItem(AUTH_SESSION_KEY);
      return null;
    }
  },
  set(session: unknown): void {
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify(session));
  },
  clear(): void {
    localStorage.removeItem(AUTH_SESSION_KEY);
  },
};
