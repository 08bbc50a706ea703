'use client';

import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useAuth } from '../auth/AuthProvider';
import { getBasicAppInfo, type AppConfig } from './app-config';

export interface AppConfigContextValue {
  appConfig: AppConfig | null;
  loading: boolean;
  error: string | null;
}

const AppConfigContext = createContext<AppConfigContextValue | null>(null);

// Loads the application's configuration by its identifier, before sign-in
// and again whenever the signed-in user changes. Loads are not cancelled:
// the one that ends last decides.
export function AppConfigProvider({ appIdentifier, children }: { appIdentifier: string; children: ReactNode }) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const [appConfig, setAppConfig] = useState<AppConfig | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    (async () => {
      setLoading(true);
      setError(null);
      try {
        const { data, error: callError } = await getBasicAppInfo(appIdentifier);
        if (callError) {
          console.error('Failed to fetch app config:', callError);
          setError('Failed to load app configuration');
        } else if (!data) {
          console.error('No app config data returned');
          setError('No app configuration found');
        } else {
          setAppConfig(data);
        }
      } catch (failure) {
        console.error('Failed to fetch app config:', failure);
        setError('Failed to load app configuration');
      }
      setLoading(false);
    })();
  }, [appIdentifier, userId]);

  const value = useMemo(() => ({ appConfig, loading, error }), [appConfig, loading, error]);
  return <AppConfigContext.Provider value={value}>{children}</AppConfigContext.Provider>;
}

export function useAppConfig(): AppConfigContextValue {
  const value = useContext(AppConfigContext);
  if (!value) throw new Error('useAppConfig must be used within an AppConfigProvider');
  return value;
}
