'use client';

import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useAppConfig } from '../app-config/AppConfigProvider';
import { useAuth } from '../auth/AuthProvider';
import { APP_UUID } from '../settings';
import { getData, saveData } from '../storage';
import { confirmedIntegrationsKey } from '../storage/keys';
import {
  defaultSelection,
  keepSelection,
  missingPlatforms,
  platformsToAutoConfirm,
  requiredPlatformsOf,
  type Selection,
} from './state';
import type { IntegrationRecord } from './types';
import { useIntegrations } from './useIntegrations';

export interface IntegrationsContextValue {
  ownedIntegrations: IntegrationRecord[];
  sharedIntegrations: IntegrationRecord[];
  allIntegrations: IntegrationRecord[];
  selectedIntegrations: Selection;
  selectIntegration: (platform: string, integration: IntegrationRecord) => void;
  getSelectedIntegration: (platform: string) => IntegrationRecord | null;
  getOwnerUserId: (platform: string) => string | null;
  requiredIntegrations: string[];
  missingIntegrations: string[];
  hasAllRequiredIntegrations: boolean;
  confirmIntegration: (platform: string) => void;
  loading: boolean;
  // The signed-in user's integrations have been read once; a later refresh
  // (loading again) keeps this true, so screens built on them stay in place.
  known: boolean;
  error: Error | null;
  refreshIntegrations: () => Promise<void>;
  clearIntegrationState: () => void;
}

const IntegrationsContext = createContext<IntegrationsContextValue | null>(null);

function persistConfirmed(userId: string, confirmed: string[]): void {
  saveData(confirmedIntegrationsKey(userId), confirmed).catch((error) =>
    console.error('Failed to save confirmed integrations:', error),
  );
}

export function IntegrationsProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const userId = user?.id ?? null;
  const { appConfig } = useAppConfig();
  const lists = useIntegrations(APP_UUID);
  const { allIntegrations, refetch } = lists;
  const [selected, setSelected] = useState<Selection>({});
  const [confirmed, setConfirmed] = useState<string[]>([]);
  // The user whose confirmed set has been read (or could not be).
  const [confirmedReadFor, setConfirmedReadFor] = useState<string | null>(null);

  // The confirmed set of the signed-in user; emptied with the selection on
  // sign-out.
  useEffect(() => {
    if (!userId) {
      setSelected({});
      setConfirmed([]);
      return;
    }
    let active = true;
    getData<string[]>(confirmedIntegrationsKey(userId))
      .then((stored) => {
        if (active) setConfirmed(Array.isArray(stored) ? stored : []);
      })
      .catch((error) => console.error('Failed to load confirmed integrations:', error))
      .finally(() => {
        if (active) setConfirmedReadFor(userId);
      });
    return () => {
      active = false;
    };
  }, [userId]);

  useEffect(() => {
    if (!userId || allIntegrations.length === 0) return;
    const additions = platformsToAutoConfirm(allIntegrations, confirmed);
    if (additions.length === 0) return;
    const next = [...confirmed, ...additions];
    setConfirmed(next);
    persistConfirmed(userId, next);
  }, [allIntegrations, confirmed, userId]);

  const defaults = useMemo(() => defaultSelection(allIntegrations), [allIntegrations]);
  useEffect(() => {
    setSelected((current) => keepSelection(current, defaults, allIntegrations));
  }, [defaults, allIntegrations]);

  const selectIntegration = useCallback((platform: string, integration: IntegrationRecord) => {
    setSelected((current) => ({ ...current, [platform]: integration }));
  }, []);

  const getSelectedIntegration = useCallback((platform: string) => selected[platform] ?? null, [selected]);

  const getOwnerUserId = useCallback(
    (platform: string) => {
      const record = selected[platform];
      if (!record) return null;
      return record.ownerUserId || userId || null;
    },
    [selected, userId],
  );

  const confirmIntegration = useCallback(
    (platform: string) => {
      setConfirmed((current) => {
        const next = current.includes(platform) ? current : [...current, platform];
        if (userId) persistConfirmed(userId, next);
        return next;
      });
    },
    [userId],
  );

  const clearIntegrationState = useCallback(() => {
    setSelected({});
    setConfirmed([]);
  }, []);

  const refreshIntegrations = useCallback(async () => {
    await refetch();
  }, [refetch]);

  const requiredIntegrations = useMemo(
    () => requiredPlatformsOf(appConfig?.required_integrations),
    [appConfig?.required_integrations],
  );
  // A platform reached through one integration counts as confirmed at once,
  // before the effect above has stored it: the gate never shows the dialog
  // for the moment in between.
  const missingIntegrations = useMemo(
    () =>
      missingPlatforms(requiredIntegrations, allIntegrations, [
        ...confirmed,
        ...platformsToAutoConfirm(allIntegrations, confirmed),
      ]),
    [requiredIntegrations, allIntegrations, confirmed],
  );
  // What is missing is known once both the lists and the confirmed set have been read.
  const known = lists.known && (!userId || confirmedReadFor === userId);

  const value = useMemo<IntegrationsContextValue>(
    () => ({
      ownedIntegrations: lists.ownedIntegrations,
      sharedIntegrations: lists.sharedIntegrations,
      allIntegrations,
      selectedIntegrations: selected,
      selectIntegration,
      getSelectedIntegration,
      getOwnerUserId,
      requiredIntegrations,
      missingIntegrations,
      hasAllRequiredIntegrations: missingIntegrations.length === 0,
      confirmIntegration,
      loading: lists.loading,
      known,
      error: lists.error,
      refreshIntegrations,
      clearIntegrationState,
    }),
    [
      lists.ownedIntegrations,
      lists.sharedIntegrations,
      allIntegrations,
      selected,
      selectIntegration,
      getSelectedIntegration,
      getOwnerUserId,
      requiredIntegrations,
      missingIntegrations,
      confirmIntegration,
      lists.loading,
      known,
      lists.error,
      refreshIntegrations,
      clearIntegrationState,
    ],
  );
  return <IntegrationsContext.Provider value={value}>{children}</IntegrationsContext.Provider>;
}

export function useIntegrationsContext(): IntegrationsContextValue {
  const value = useContext(IntegrationsContext);
  if (!value) throw new Error('useIntegrationsContext must be used within an IntegrationsProvider');
  return value;
}
