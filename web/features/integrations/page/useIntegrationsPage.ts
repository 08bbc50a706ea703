'use client';

import { useCallback, useState } from 'react';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { APP_UUID } from '../../../lib/settings';
import { useIntegrationsContext } from '../../../lib/integrations/IntegrationsProvider';
import { createIntegration, deleteIntegration, updateIntegration } from '../../../lib/integrations/records';
import type { IntegrationRecord } from '../../../lib/integrations/types';
import { useIntegrations } from '../../../lib/integrations/useIntegrations';
import { validateApiKey } from '../../../lib/integrations/validation';
import { useArmedDelete } from './useArmedDelete';

// The integrations page's state and actions. After every successful change
// the page's own lists are fetched again first, then the context's.
export function useIntegrationsPage() {
  const { user } = useAuth();
  const context = useIntegrationsContext();
  const { refreshIntegrations, confirmIntegration, selectIntegration } = context;
  const lists = useIntegrations(APP_UUID);
  const { ownedIntegrations, refetch } = lists;
  const [error, setError] = useState<string | null>(null);
  const [addingPlatform, setAddingPlatform] = useState<string | null>(null);
  const [newKey, setNewKey] = useState('');
  const [busy, setBusy] = useState(false);
  const [expandedShareId, setExpandedShareId] = useState<string | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [editKey, setEditKey] = useState('');
  const deletion = useArmedDelete();

  const refresh = useCallback(async () => {
    await refetch();
    await refreshIntegrations();
  }, [refetch, refreshIntegrations]);

  const openAddForm = (platform: string) => {
    setAddingPlatform(platform);
    setNewKey('');
    setError(null);
  };

  const closeAddForm = () => {
    setAddingPlatform(null);
    setNewKey('');
    setError(null);
  };

  const addKey = async (platform: string) => {
    if (!user || !newKey) return setError('Please enter your API key');
    setBusy(true);
    setError(null);
    try {
      const validation = await validateApiKey(platform, newKey);
      if (!validation.success) return setError(validation.error?.message || 'Invalid API key');
      const saved = await createIntegration({
        user_id: user.id,
        integration_type: 'api_key',
        integration_platform: platform,
        api_key: newKey,
        is_active: true,
      });
      if (saved.error) return setError('Failed to add integration');
      if (saved.data) {
        confirmIntegration(platform);
        setAddingPlatform(null);
        setNewKey('');
        await refresh();
      }
    } catch (failure) {
      console.error('Failed to add integration:', failure);
      setError('Failed to add integration');
    } finally {
      setBusy(false);
    }
  };

  const startEdit = (id: string) => {
    setEditingId(id);
    setEditKey('');
    setError(null);
  };

  const cancelEdit = () => {
    setEditingId(null);
    setEditKey('');
    setError(null);
  };

  const saveKey = async (id: string) => {
    if (!editKey) return setError('Please enter a new API key');
    setBusy(true);
    setError(null);
    try {
      const record = ownedIntegrations.find((owned) => owned.id === id);
      if (!record) return setError('Integration not found');
      const validation = await validateApiKey(record.integration_platform, editKey);
      if (!validation.success) return setError(validation.error?.message || 'Invalid API key');
      const saved = await updateIntegration(id, { api_key: editKey });
      if (saved.error) return setError('Failed to update API key');
      setEditingId(null);
      setEditKey('');
      await refresh();
    } catch (failure) {
      console.error('Failed to update API key:', failure);
      setError('Failed to update API key');
    } finally {
      setBusy(false);
    }
  };

  // First click arms, a second within the window deletes the record with
  // its shares and invitations.
  const clickDelete = async (id: string) => {
    const arming = deletion.armingOf(id);
    if (!arming) return deletion.arm(id);
    setError(null);
    try {
      const { error: deleteError } = await deleteIntegration(id);
      if (deleteError) {
        console.error('Failed to delete integration:', deleteError);
        setError('Failed to delete integration');
      } else {
        await refresh();
      }
    } catch (failure) {
      console.error('Failed to delete integration:', failure);
      setError('Failed to delete integration');
    } finally {
      deletion.release(arming);
    }
  };

  const choose = (platform: string, record: IntegrationRecord) => {
    selectIntegration(platform, record);
    confirmIntegration(platform);
  };

  const toggleSharePanel = (id: string) => setExpandedShareId((current) => (current === id ? null : id));

  return {
    lists,
    requiredIntegrations: context.requiredIntegrations,
    getSelectedIntegration: context.getSelectedIntegration,
    error,
    busy,
    addingPlatform,
    newKey,
    setNewKey,
    openAddForm,
    closeAddForm,
    addKey,
    editingId,
    editKey,
    setEditKey,
    startEdit,
    cancelEdit,
    saveKey,
    armedDeleteId: deletion.armedId,
    clickDelete,
    choose,
    expandedShareId,
    toggleSharePanel,
  };
}

export type IntegrationsPageModel = ReturnType<typeof useIntegrationsPage>;
