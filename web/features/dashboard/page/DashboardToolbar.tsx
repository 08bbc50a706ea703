'use client';

import { Broom, CloudDownload, SquarePlus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useDataLayer } from '@/lib/data/DataLayerProvider';
import { useGlobalRefresh } from '@/lib/data/GlobalRefreshProvider';
import { useLensCache } from '../framework/LensCacheProvider';
import { useLensManagement } from './lensManagementContext';
import { ToolbarButton } from './ToolbarButton';
import { ToolbarSpinner } from './ToolbarSpinner';

const REFRESH_SPINNER_MS = 1000;

// Emptying a cache must never stop a refresh or a clear; its failure is not shown.
function quietly(step: () => void): void {
  try {
    step();
  } catch {
    // nothing to report
  }
}

export function DashboardToolbar() {
  const { lensInstances, openDialog, clearAllInstances } = useLensManagement();
  const { clearAllCaches } = useLensCache();
  const { clearDataCaches } = useDataLayer();
  const { requestGlobalRefresh } = useGlobalRefresh();
  const [refreshing, setRefreshing] = useState(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);

  if (lensInstances.length === 0) return null;

  // Each press starts its own timer; the spinner follows the timer, not the lenses' loading.
  const refresh = () => {
    setRefreshing(true);
    quietly(clearAllCaches);
    quietly(clearDataCaches);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setRefreshing(false);
    }, REFRESH_SPINNER_MS);
    timers.current.add(timer);
    requestGlobalRefresh();
  };

  const clear = () => {
    clearAllInstances();
    quietly(clearAllCaches);
    quietly(clearDataCaches);
  };

  return (
    <div className="gradient-grey absolute right-4 bottom-4 z-30 flex items-center gap-1 rounded-lg p-1 shadow-lg">
      <ToolbarButton
        label="Refresh"
        onClick={refresh}
        showLabel={!refreshing}
        icon={
          refreshing ? (
            <ToolbarSpinner size="xs" className="border-white border-t-transparent" />
          ) : (
            <CloudDownload className="h-4 w-4" />
          )
        }
      />
      <ToolbarButton label="Add" onClick={openDialog} icon={<SquarePlus className="h-4 w-4" />} />
      <ToolbarButton label="Clear" onClick={clear} icon={<Broom className="h-4 w-4" />} />
    </div>
  );
}
