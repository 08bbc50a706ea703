'use client';

import { useCallback, useState } from 'react';
import { clearLocalAppData, restartApplication, RESTART_AFTER_RESET_MS } from './localDataReset';

export const RESET_FAILED_MESSAGE = 'Failed to reset app data. Please try again.';
export const RESET_DONE_MESSAGE = 'App data cleared. Restarting...';

export interface AppDataReset {
  confirming: boolean;
  resetting: boolean;
  pageError: string | null;
  pageSuccess: string | null;
  ask: () => void;
  cancel: () => void;
  reset: () => Promise<void>;
}

// The confirmation, the reset itself and the restart that follows it.
// Outside the desktop shell there is nothing to reset.
export function useAppDataReset(isDesktop: boolean): AppDataReset {
  const [confirming, setConfirming] = useState(false);
  const [resetting, setResetting] = useState(false);
  const [pageError, setPageError] = useState<string | null>(null);
  const [pageSuccess, setPageSuccess] = useState<string | null>(null);

  const reset = useCallback(async () => {
    if (!isDesktop) return;
    setResetting(true);
    setPageError(null);
    if (!(await clearLocalAppData())) {
      setPageError(RESET_FAILED_MESSAGE);
      setResetting(false);
      return;
    }
    // Stays resetting until the restart replaces the page.
    setPageSuccess(RESET_DONE_MESSAGE);
    setConfirming(false);
    setTimeout(() => void restartApplication(), RESTART_AFTER_RESET_MS);
  }, [isDesktop]);

  return {
    confirming,
    resetting,
    pageError,
    pageSuccess,
    ask: useCallback(() => setConfirming(true), []),
    cancel: useCallback(() => setConfirming(false), []),
    reset,
  };
}
