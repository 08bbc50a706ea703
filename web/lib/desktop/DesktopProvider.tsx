'use client';

import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';

export interface DesktopContextValue {
  isDesktop: boolean;
  isLoading: boolean;
}

const DesktopContext = createContext<DesktopContextValue | undefined>(undefined);

// Asks the shell once whether the page runs in the desktop shell. Until the
// answer `isDesktop` is false, so consumers act on its change.
export function DesktopProvider({ children }: { children: ReactNode }) {
  const [value, setValue] = useState<DesktopContextValue>({ isDesktop: false, isLoading: true });

  useEffect(() => {
    let active = true;
    (async () => {
      let isDesktop = false;
      try {
        const { runCommand } = await import('./command');
        isDesktop = (await runCommand<unknown>('is_desktop')) === true;
      } catch {
        isDesktop = false; // no bridge: a plain browser
      }
      if (active) setValue({ isDesktop, isLoading: false });
    })();
    return () => {
      active = false;
    };
  }, []);

  return <DesktopContext.Provider value={value}>{children}</DesktopContext.Provider>;
}

export function useDesktop(): DesktopContextValue {
  const value = useContext(DesktopContext);
  if (!value) throw new Error('useDesktop must be used within a DesktopProvider');
  return value;
}
