'use client';

import { DashboardToolbar } from './DashboardToolbar';
import { LensGrid } from './LensGrid';

export function DashboardView() {
  return (
    <div className="relative h-full w-full">
      <div className="scrollbar-hide h-full w-full overflow-y-auto">
        <LensGrid />
      </div>
      <DashboardToolbar />
    </div>
  );
}
