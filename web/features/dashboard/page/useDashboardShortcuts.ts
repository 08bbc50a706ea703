'use client';

import { useEffect } from 'react';

function isTextEntry(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

// "/" opens the add-lens dialog unless it is being typed into a field;
// "Escape" closes it.
export function useDashboardShortcuts(isDialogOpen: boolean, openDialog: () => void, closeDialog: () => void): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === '/' && !event.ctrlKey && !event.metaKey && !event.altKey) {
        if (isTextEntry(event.target)) return;
        event.preventDefault();
        openDialog();
      } else if (event.key === 'Escape' && isDialogOpen) {
        closeDialog();
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [isDialogOpen, openDialog, closeDialog]);
}
