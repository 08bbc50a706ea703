import { act, render, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { expect } from 'vitest';
import { AuthProvider, useAuth, type AuthContextValue } from '@/lib/auth/AuthProvider';
import { resetDesktopProbeForTesting } from '@/lib/storage/desktop-probe';
import { resetSettingsStoreForTesting } from '@/lib/storage/settings-store';
import { resetPerRunMapForTesting } from '@/lib/storage/storage';

export function resetStorage(): void {
  resetDesktopProbeForTesting();
  resetSettingsStoreForTesting();
  resetPerRunMapForTesting();
  localStorage.clear();
  sessionStorage.clear();
}

export const userNamed = (id: string) => ({ id, email: `${id}@example.com`, access_token: `token-${id}` });

// Renders inside the real AuthProvider. With no stored session it settles
// signed out without any request; signIn then takes a user the way the
// sign-in flow hands one over, and signOut is the provider's own. The ui
// mounts once the given user (or nobody) is signed in.
export async function renderSignedIn(ui: ReactNode, userId: string | null) {
  const auth: { current: AuthContextValue | null } = { current: null };
  function AuthProbe() {
    auth.current = useAuth();
    return null;
  }
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider>
      <AuthProbe />
      {children}
    </AuthProvider>
  );
  const result = render(null, { wrapper });
  await waitFor(() => expect(auth.current?.isInitializing).toBe(false));
  const signIn = (id: string) => act(async () => auth.current!.loginUser(userNamed(id)));
  const signOut = () => act(() => auth.current!.signOut());
  if (userId) await signIn(userId);
  result.rerender(ui);
  return { ...result, signIn, signOut, auth };
}
