'use client';

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

export interface GlobalRefresh {
  refreshEpoch: number;
  requestGlobalRefresh: () => void;
}

const GlobalRefreshContext = createContext<GlobalRefresh | null>(null);

// A counter every lens watches; raising it makes them fetch again past their caches.
export function GlobalRefreshProvider({ children }: { children: ReactNode }) {
  const [refreshEpoch, setRefreshEpoch] = useState(0);
  const requestGlobalRefresh = useCallback(() => setRefreshEpoch((epoch) => epoch + 1), []);
  const value = useMemo(() => ({ refreshEpoch, requestGlobalRefresh }), [refreshEpoch, requestGlobalRefresh]);
  return <GlobalRefreshContext.Provider value={value}>{children}</GlobalRefreshContext.Provider>;
}

export function useGlobalRefresh(): GlobalRefresh {
  const value = useContext(GlobalRefreshContext);
  if (!value) throw new Error('useGlobalRefresh must be used within a GlobalRefreshProvider');
  return value;
}
