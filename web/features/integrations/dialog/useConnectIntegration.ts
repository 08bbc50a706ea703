'use client';

import { useCallback, useEffect, useMemo, useState } from 'react';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { useIntegrationsContext } from '../../../lib/integrations/IntegrationsProvider';
import { createIntegration } from '../../../lib/integrations/records';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { useIntegrations } from '../../../lib/integrations/useIntegrations';
import { validateApiKey } from '../../../lib/integrations/validation';
import { APP_UUID } from '../../../lib/settings';

export type ConnectMode = 'shared' | 'own';

// The dialog's state and its one action: connect the chosen platform with an
// available integration or with a key the user enters. The dialog's own lists
// are fetched when it first opens: the gate holds it closed on every protected
// page, where fetching them would only repeat the context's read.
export function useConnectIntegration(
  requiredIntegrations: string[],
  onIntegrationComplete: (platform: string) => void | Promise<void>,
  isOpen: boolean,
) {
  const { user } = useAuth();
  const { confirmIntegration, selectIntegration } = useIntegrationsContext();
  const [opened, setOpened] = useState(isOpen);
  if (isOpen && !opened) setOpened(true);
  const { allIntegrations } = useIntegrations(APP_UUID, opened);
  const [platform, setPlatform] = useState('');
  const [mode, setMode] = useState<ConnectMode>('shared');
  const [chosenId, setChosenId] = useState('');
  const [apiKey, setApiKey] = useState('');
  const [completed, setCompleted] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const remaining = requiredIntegrations.filter((id) => !completed.includes(id));
  const allDone = requiredIntegrations.every((id) => completed.includes(id));
  const candidates = useMemo<IntegrationRecord[]>(() => {
    if (!platform) return [];
    const forPlatform = allIntegrations.filter((record) => record.integration_platform === platform);
    return [...forPlatform.filter((r) => r.isOwner), ...forPlatform.filter((r) => !r.isOwner)];
  }, [allIntegrations, platform]);

  useEffect(() => {
    if (platform && mode === 'shared' && !chosenId && candidates.length === 1) setChosenId(candidates[0].id);
  }, [platform, mode, chosenId, candidates]);

  const resetForm = () => {
    setPlatform('');
    setApiKey('');
    setChosenId('');
    setMode('shared');
  };

  const choosePlatform = (value: string) => {
    setPlatform(value);
    setMode('shared');
    setChosenId('');
    setApiKey('');
  };

  const becomeKeyManager = () => {
    setMode('own');
    setChosenId('');
  };

  const cancelOwnKey = () => {
    setMode('shared');
    setApiKey('');
  };

  const complete = async (connected: string) => {
    setCompleted((done) => [...done, connected]);
    confirmIntegration(connected);
    await onIntegrationComplete(connected);
    resetForm();
  };

  const connect = useCallback(async () => {
    if (!user || !platform) return setError('Please select a platform');
    if (mode === 'own' && !apiKey) return setError('Please enter your API key');
    if (mode === 'shared' && !chosenId) return setError('Please select a shared integration');
    setBusy(true);
    setError(null);
    try {
      if (mode === 'own') {
        const validation = await validateApiKey(platform, apiKey);
        if (!validation.success) {
          setError(validation.error?.message || 'Invalid API key');
          return;
        }
        const saved = await createIntegration({
          user_id: user.id,
          integration_type: 'api_key',
          integration_platform: platform,
          api_key: apiKey,
          is_active: true,
        });
        if (saved.error) {
          setError('Failed to save integration');
          return;
        }
        await complete(platform);
      } else {
        const candidate = candidates.find((record) => record.id === chosenId);
        // A choice that is no longer listed connects nothing.
        if (!candidate) {
          setError('Please select a shared integration');
          return;
        }
        selectIntegration(platform, candidate);
        await complete(platform);
      }
    } catch (failure) {
      console.error('Failed to add integration:', failure);
      setError('Failed to add integration');
    } finally {
      setBusy(false);
    }
    // complete() closes over the latest callbacks through these dependencies
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [
    user,
    platform,
    mode,
    apiKey,
    chosenId,
    candidates,
    selectIntegration,
    confirmIntegration,
    onIntegrationComplete,
  ]);

  return {
    platform,
    mode,
    chosenId,
    apiKey,
    completed,
    busy,
    error,
    remaining,
    allDone,
    candidates,
    choosePlatform,
    setChosenId,
    setApiKey,
    becomeKeyManager,
    cancelOwnKey,
    connect,
  };
}
