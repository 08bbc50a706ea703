'use client';

import { DashboardToolbar } from './DashboardToolbar';
import { LayoutSaveNotice } from './LayoutSaveNotice';
import { LensGrid } from './LensGrid';

export function DashboardView() {
  return (
    <div className="relative h-full w-full">
      {/* The design has no visible title here; screen readers still get one. */}
      <h1 className="sr-only">Dashboard</h1>
      {/* Focusable, so that the keyboard scrolls it even while no lens holds a control (all loading).
          Positioned, so that nothing inside it (a visually hidden chart table) can overflow past it
          and make the page around it scroll. */}
      <div
        tabIndex={0}
        role="region"
        aria-label="Lens grid"
        className="scrollbar-hide relative h-full w-full overflow-y-auto"
      >
        <LensGrid />
      </div>
      <LayoutSaveNotice />
      <DashboardToolbar />
    </div>
  );
}
