'use client';

import { useEffect, useState } from 'react';
import { getVersion } from '../../lib/desktop/app';

export interface VersionState {
  version: string;
  failed: boolean;
}

// The running application's version as the shell reports it; asked once the
// page knows it runs in the desktop shell.
export function useAppVersion(isDesktop: boolean): VersionState {
  const [state, setState] = useState<VersionState>({ version: '', failed: false });

  useEffect(() => {
    if (!isDesktop) return;
    let active = true;
    getVersion()
      .then((version) => active && setState({ version, failed: false }))
      .catch((error) => {
        console.error('Failed to get app version:', error);
        if (active) setState({ version: '', failed: true });
      });
    return () => {
      active = false;
    };
  }, [isDesktop]);

  return state;
}
