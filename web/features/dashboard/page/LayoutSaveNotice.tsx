'use client';

import { TriangleAlert } from 'lucide-react';
import { useLensManagement } from './lensManagementContext';

// Shown while the user's lens list cannot be stored; it goes away by itself
// once a retry has stored it.
export function LayoutSaveNotice() {
  const { layoutSaveError } = useLensManagement();
  if (layoutSaveError === null) return null;
  return (
    <div
      role="alert"
      className="gradient-grey absolute bottom-4 left-4 z-30 flex max-w-sm items-start gap-2 rounded-lg p-3 shadow-lg"
    >
      <TriangleAlert className="h-4 w-4 shrink-0 text-red-400" aria-hidden />
      <div className="flex flex-col gap-1">
        <p className="text-[10px] uppercase text-zinc-300">Failed to save your lens layout. Retrying...</p>
        {layoutSaveError && <p className="font-mono text-[10px] text-zinc-400">{layoutSaveError}</p>}
      </div>
    </div>
  );
}
