'use client';

import { DashboardToolbar } from './DashboardToolbar';
import { LensGrid } from './LensGrid';

export function DashboardView() {
  return (
    <div className="relative h-full w-full">
      {/* The design has no visible title here; screen readers still get one. */}
      <h1 className="sr-only">Dashboard</h1>
      <div className="scrollbar-hide h-full w-full overflow-y-auto">
        <LensGrid />
      </div>
      <DashboardToolbar />
    </div>
  );
}
