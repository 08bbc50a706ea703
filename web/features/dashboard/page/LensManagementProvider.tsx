'use client';

import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useAuth } from '@/lib/auth/AuthProvider';
import { useIntegrationsContext } from '@/lib/integrations/IntegrationsProvider';
import { loadLensInstances, removeLegacyLensKeys, saveLensInstances } from '../framework/lensInstanceStore';
import type { LensFilters, LensInstance, LensState } from '../framework/types';
import { AddLensDialog } from './AddLensDialog';
import { keepSaving } from './keepSaving';
import { createInstance, withFilters, withoutInstance, withState, withTitle } from './lensInstanceList';
import { LensManagementContext, type LensManagementContextValue } from './lensManagementContext';
import { visibleInstanceViews } from './scopeGating';
import { useDashboardShortcuts } from './useDashboardShortcuts';

export function LensManagementProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const { getSelectedIntegration } = useIntegrationsContext();

  const [lensInstances, setLensInstances] = useState<LensInstance[]>([]);
  const [isDialogOpen, setIsDialogOpen] = useState(false);
  const [addedInstanceId, setAddedInstanceId] = useState<string | null>(null);
  const [seenUserId, setSeenUserId] = useState(userId);
  // The user whose list is held, set only once that list has loaded. Saving
  // waits for it to match the signed-in user, so a list is never written
  // before its load or under another user's key.
  const [loadedFor, setLoadedFor] = useState<string | null>(null);
  // The text of the last failed save of the list while it is being retried;
  // null once the list is stored.
  const [layoutSaveError, setLayoutSaveError] = useState<string | null>(null);

  // Another user's lenses are never shown, not even while this user's
  // list is loading or after its load failed.
  if (userId !== seenUserId) {
    setSeenUserId(userId);
    setLoadedFor(null);
    setLensInstances([]);
    setLayoutSaveError(null);
  }

  useEffect(() => {
    if (!userId) return;
    let current = true;
    loadLensInstances(userId).then(
      (loaded) => {
        if (current) {
          // The dashboard takes lenses while the stored list is still on its
          // way (a slow store): those come after the stored ones, not lost.
          setLensInstances((addedMeanwhile) => [...loaded, ...addedMeanwhile]);
          setLoadedFor(userId);
        }
        removeLegacyLensKeys().catch((error) => console.error('Failed to clean up legacy lens keys:', error));
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [userId]);

  // A failed save is shown and tried again until the list is stored; a
  // newer list takes the place of the one being retried.
  useEffect(() => {
    if (!userId || loadedFor !== userId) return;
    return keepSaving(() => saveLensInstances(userId, lensInstances), setLayoutSaveError);
  }, [lensInstances, loadedFor, userId]);

  const addInstance = useCallback((typeId: string, title?: string, filters?: LensFilters) => {
    const instance = createInstance(typeId, title, filters);
    setLensInstances((list) => [...list, instance]);
    setAddedInstanceId(instance.instanceId);
  }, []);
  const removeInstance = useCallback((id: string) => setLensInstances((list) => withoutInstance(list, id)), []);
  const clearAllInstances = useCallback(() => setLensInstances([]), []);
  const updateInstanceTitle = useCallback(
    (id: string, title: string) => setLensInstances((list) => withTitle(list, id, title)),
    [],
  );
  const updateInstanceFilters = useCallback(
    (id: string, filters: LensFilters) => setLensInstances((list) => withFilters(list, id, filters)),
    [],
  );
  const updateInstanceState = useCallback(
    (id: string, state: LensState) => setLensInstances((list) => withState(list, id, state)),
    [],
  );
  const openDialog = useCallback(() => setIsDialogOpen(true), []);
  const closeDialog = useCallback(() => setIsDialogOpen(false), []);
  const getInstanceViews = useCallback(
    () => visibleInstanceViews(lensInstances, getSelectedIntegration('kevra')),
    [lensInstances, getSelectedIntegration],
  );

  useDashboardShortcuts(isDialogOpen, openDialog, closeDialog);

  const value = useMemo<LensManagementContextValue>(
    () => ({
      lensInstances,
      addedInstanceId,
      layoutSaveError,
      isDialogOpen,
      addInstance,
      removeInstance,
      clearAllInstances,
      updateInstanceTitle,
      updateInstanceFilters,
      updateInstanceState,
      openDialog,
      closeDialog,
      getInstanceViews,
    }),
    [
      lensInstances,
      addedInstanceId,
      layoutSaveError,
      isDialogOpen,
      addInstance,
      removeInstance,
      clearAllInstances,
      updateInstanceTitle,
      updateInstanceFilters,
      updateInstanceState,
      openDialog,
      closeDialog,
      getInstanceViews,
    ],
  );

  return (
    <LensManagementContext.Provider value={value}>
      {children}
      {isDialogOpen && <AddLensDialog />}
    </LensManagementContext.Provider>
  );
}
