'use client';

import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { clearDataWhere } from '../storage';
import { CONFIRMED_INTEGRATIONS_STEM } from '../storage/keys';
import { authReady } from './client';
import { getSession, refreshSession, signOut as signOutOfService } from './operations';
import type { AuthUser } from './types';

export interface AuthContextValue {
  user: AuthUser | null;
  isInitializing: boolean;
  error: string | null;
  loginUser: (user: AuthUser) => void;
  signOut: () => Promise<void>;
  refreshAuth: () => Promise<void>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<AuthUser | null>(null);
  const [isInitializing, setIsInitializing] = useState(true);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let active = true;
    (async () => {
      setError(null);
      try {
        await authReady;
        const sessionUser = await getSession();
        if (active) setUser(sessionUser);
      } catch (failure) {
        console.error('Auth initialization failed:', failure);
        if (active) setError('Failed to verify authentication');
      }
      if (active) setIsInitializing(false);
    })();
    return () => {
      active = false;
    };
  }, []);

  const loginUser = useCallback((next: AuthUser) => setUser(next), []);

  const signOut = useCallback(async () => {
    try {
      // The user is signed out locally whatever the service answers.
      await signOutOfService();
      setUser(null);
      await clearDataWhere((key) => key.includes(CONFIRMED_INTEGRATIONS_STEM));
    } catch (failure) {
      console.error('Sign out failed:', failure);
    }
  }, []);

  const refreshAuth = useCallback(async () => {
    try {
      const renewed = await refreshSession();
      if (renewed) {
        setUser(renewed);
      } else {
        await signOut();
      }
    } catch (failure) {
      console.error('Failed to refresh auth:', failure);
      await signOut();
    }
  }, [signOut]);

  const value = useMemo(
    () => ({ user, isInitializing, error, loginUser, signOut, refreshAuth }),
    [user, isInitializing, error, loginUser, signOut, refreshAuth],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used within an AuthProvider');
  return value;
}
