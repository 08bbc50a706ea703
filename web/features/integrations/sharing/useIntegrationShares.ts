'use client';

import { useCallback, useEffect, useState } from 'react';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { AppError } from '../../../lib/errors/AppError';
import { createShareOrInvitation, fetchShareEntries, revokeShareRow, updateShareRow } from './shareRequests';
import type { NewShare, ShareChanges, ShareEntry, ShareType } from './shareTypes';
import { useLatestFetch } from '../../../lib/integrations/useLatestFetch';

export interface IntegrationShares {
  sharesAndInvitations: ShareEntry[];
  loading: boolean;
  error: Error | null;
  createShare: (share: NewShare) => Promise<void>;
  updateShare: (id: string, changes: ShareChanges, type: ShareType) => Promise<void>;
  revokeShare: (id: string, type: ShareType) => Promise<void>;
  refetch: () => Promise<void>;
}

const asError = (failure: unknown, fallback: string) => (failure instanceof Error ? failure : new Error(fallback));

// The shares and invitations of one integration for one application, and
// the operations that change them. The changing operations throw after
// setting `error`.
export function useIntegrationShares(integrationId: string, appId: string): IntegrationShares {
  const { user } = useAuth();
  const userId = user?.id;
  const [entries, setEntries] = useState<ShareEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<Error | null>(null);
  const { startFetch, isMounted } = useLatestFetch();

  const refetch = useCallback(async () => {
    // Only the newest fetch of a mounted panel lands, so a slow answer for
    // another integration never replaces the list.
    const current = startFetch();
    if (!integrationId || !appId) {
      setLoading(false);
      return;
    }
    setLoading(true);
    setError(null);
    try {
      const list = await fetchShareEntries(integrationId, appId);
      if (current()) setEntries(list);
    } catch (failure) {
      console.error('Error fetching shares and invitations:', failure);
      if (current()) setError(asError(failure, 'Failed to fetch shares and invitations'));
    } finally {
      if (current()) setLoading(false);
    }
  }, [integrationId, appId, startFetch]);

  useEffect(() => {
    void refetch();
  }, [refetch]);

  const fail = useCallback(
    (failure: unknown, logLine: string, fallback: string): never => {
      console.error(logLine, failure);
      const reported = asError(failure, fallback);
      if (isMounted()) setError(reported);
      throw reported;
    },
    [isMounted],
  );

  const createShare = useCallback(
    async (share: NewShare) => {
      if (!userId) throw new AppError('no-session', 'User not authenticated');
      setError(null);
      try {
        await createShareOrInvitation(userId, integrationId, share);
        await refetch();
      } catch (failure) {
        fail(failure, 'Error creating share/invitation:', 'Failed to create share/invitation');
      }
    },
    [userId, integrationId, refetch, fail],
  );

  const updateShare = useCallback(
    async (id: string, changes: ShareChanges, type: ShareType) => {
      try {
        await updateShareRow(type, id, appId, changes);
        await refetch();
      } catch (failure) {
        fail(failure, `Error updating ${type}:`, `Failed to update ${type}`);
      }
    },
    [appId, refetch, fail],
  );

  const revokeShare = useCallback(
    async (id: string, type: ShareType) => {
      try {
        await revokeShareRow(type, id, appId);
        await refetch();
      } catch (failure) {
        fail(failure, `Error revoking ${type}:`, `Failed to revoke ${type}`);
      }
    },
    [appId, refetch, fail],
  );

  return { sharesAndInvitations: entries, loading, error, createShare, updateShare, revokeShare, refetch };
}
