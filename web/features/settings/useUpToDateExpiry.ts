'use client';

import { useEffect } from 'react';
import type { UpdateInfo } from '../../lib/updates/types';

export const UP_TO_DATE_SHOWN_MS = 4_000;

// An up-to-date answer is shown for a while, then the check is offered again.
export function useUpToDateExpiry(updateInfo: UpdateInfo | null, clearUpdateInfo: () => void): void {
  useEffect(() => {
    if (!updateInfo || updateInfo.shouldUpdate) return;
    const timer = setTimeout(clearUpdateInfo, UP_TO_DATE_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [updateInfo, clearUpdateInfo]);
}
