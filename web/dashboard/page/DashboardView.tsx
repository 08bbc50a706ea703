'use client';

import { DashboardToolbar } from './DashboardToolbar';
import { LensGrid } from './LensGrid';

export function DashboardView() {
  return (
    <div className="relative h-full w-full">
      {/* The design has no visible title here; screen readers still get one. */}
      <h1 className="sr-only">Dashboard</h1>
      {/* Focusable, so that the keyboard scrolls it even while no lens holds a control (all loading). */}
      <div tabIndex={0} role="region" aria-label="Lens grid" className="scrollbar-hide h-full w-full overflow-y-auto">
        <LensGrid />
      </div>
      <DashboardToolbar />
    </div>
  );
}
