'use client';

import { useEffect, useRef, useState } from 'react';
import { useIntegrationsContext } from '@/lib/integrations/IntegrationsProvider';
import { Dialog } from '@/ui/Dialog';
import { Field } from '@/ui/Field';
import { useLensManagement } from './lensManagementContext';
import { visibleLensTypes } from './scopeGating';
import { LensTypeOption } from './LensTypeOption';
import { matchesLensSearch } from './lensSearch';

// Exists only while open, so the search starts empty at every opening.
export function AddLensDialog() {
  const { addInstance, closeDialog } = useLensManagement();
  const { getSelectedIntegration } = useIntegrationsContext();
  const [search, setSearch] = useState('');
  const searchRef = useRef<HTMLInputElement>(null);

  // The search takes the focus; the dialog gives it back on closing.
  useEffect(() => {
    searchRef.current?.focus();
  }, []);

  const types = visibleLensTypes(getSelectedIntegration('kevra')).filter((type) => matchesLensSearch(type, search));

  const choose = (typeId: string) => {
    addInstance(typeId);
    closeDialog();
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-6">
      <div data-testid="add-lens-backdrop" className="absolute inset-0 bg-black" onClick={closeDialog} />
      {/* Escape is the dashboard's own shortcut (useDashboardShortcuts). */}
      <Dialog
        label="Add lens"
        className="relative flex w-full max-w-2xl flex-col overflow-hidden rounded-xl border border-white/10 bg-zinc-900 shadow-2xl"
      >
        <div className="border-b border-white/10 p-4">
          <Field
            ref={searchRef}
            type="text"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Search lenses..."
            aria-label="Search lenses"
          />
        </div>
        <ul className="scrollbar-hide max-h-72 overflow-y-auto p-2">
          {types.map((type) => (
            <LensTypeOption key={type.id} type={type} onChoose={choose} />
          ))}
        </ul>
        <div className="flex justify-end border-t border-white/10 p-3">
          <button
            type="button"
            onClick={closeDialog}
            className="rounded-md px-3 py-1.5 font-anon text-[10px] uppercase text-zinc-400 transition-colors hover:bg-white/10 hover:text-white"
          >
            CLOSE PANEL
          </button>
        </div>
      </Dialog>
    </div>
  );
}
