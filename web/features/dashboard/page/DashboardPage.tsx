'use client';

import { LensCacheProvider } from '../framework/LensCacheProvider';
import { LensManagementProvider } from './LensManagementProvider';
import { DashboardView } from './DashboardView';

// Fresh providers on every visit: a fresh load of the lens list and an empty lens cache.
export function DashboardPage() {
  return (
    <LensManagementProvider>
      <LensCacheProvider>
        <DashboardView />
      </LensCacheProvider>
    </LensManagementProvider>
  );
}
