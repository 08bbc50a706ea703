'use client';

import { useCallback, useEffect, useMemo, useState } from 'react';
import { useAuth } from '../auth/AuthProvider';
import { centralAuthClient } from '../auth/client';
import { serviceError } from '../errors/AppError';
import { MASKED_API_KEY, type IntegrationRecord } from './types';
import { useLatestFetch } from './useLatestFetch';

export const SESSION_EXPIRED_MESSAGE = 'Session expired. Please sign in again.';

interface ShareRow {
  id: string;
  integration_id: string;
  scopes: string[] | null;
  expires_at: string | null;
  app_id: string;
  integrations: Omit<IntegrationRecord, 'api_key' | 'salt_version'>;
}

function isExpiredSessionError(error: { message?: string; code?: string }): boolean {
  const message = error.message ?? '';
  return message.includes('JWS') || message.includes('JWT') || error.code === 'PGRST301';
}

async function ownerEmail(userId: string): Promise<string> {
  try {
    const { data, error } = await centralAuthClient.rpc('get_user_email', { p_user_id: userId });
    return !error && typeof data === 'string' && data ? data : 'Unknown';
  } catch {
    return 'Unknown';
  }
}

async function fetchOwned(userId: string, email: string | undefined): Promise<IntegrationRecord[]> {
  const { data, error } = await centralAuthClient
    .from('integrations')
    .select('*')
    .eq('user_id', userId)
    .eq('is_active', true)
    .order('created_at', { ascending: false });
  if (error) {
    if (isExpiredSessionError(error)) {
      await centralAuthClient.auth.signOut();
      throw serviceError(error).withMessage(SESSION_EXPIRED_MESSAGE);
    }
    throw serviceError(error).withMessage(`Failed to fetch owned integrations: ${error.message}`);
  }
  return (data as IntegrationRecord[]).map((row) => ({
    ...row,
    api_key: MASKED_API_KEY,
    isOwner: true,
    ownerEmail: email || undefined,
    ownerUserId: userId,
  }));
}

async function fetchShared(userId: string, appId: string): Promise<IntegrationRecord[]> {
  const { data, error } = await centralAuthClient
    .from('integration_shares')
    .select(
      'id, integration_id, scopes, expires_at, app_id, integrations!inner(id, user_id, integration_type, integration_platform, config, is_active, created_at, updated_at)',
    )
    .eq('shared_with_user_id', userId)
    .eq('app_id', appId)
    .eq('is_active', true)
    .or(`expires_at.is.null,expires_at.gt.${new Date().toISOString()}`);
  // A failed shared query fails the whole fetch, like the owned one: going on
  // with an empty list would silently switch the user's selected account.
  if (error) throw serviceError(error).withMessage(`Failed to fetch shared integrations: ${error.message}`);
  // The owners' e-mail look-ups go out together; the records keep the answer's order.
  return Promise.all(
    (data as unknown as ShareRow[]).map(async (share) => {
      const integration = share.integrations;
      return {
        ...integration,
        api_key: MASKED_API_KEY,
        salt_version: '',
        isOwner: false,
        ownerEmail: await ownerEmail(integration.user_id),
        ownerUserId: integration.user_id,
        scopes: share.scopes ?? [],
        shareId: share.id,
        expiresAt: share.expires_at ?? undefined,
        sharedAppId: share.app_id,
      };
    }),
  );
}

export interface IntegrationsLists {
  ownedIntegrations: IntegrationRecord[];
  sharedIntegrations: IntegrationRecord[];
  allIntegrations: IntegrationRecord[];
  loading: boolean;
  // The current user's lists have been fetched once (or the fetch failed);
  // stays true while they are fetched again.
  known: boolean;
  error: Error | null;
  refetch: () => Promise<void>;
}

// The signed-in user's own active integrations and those shared with the
// user for `appId`. Nothing is fetched while `wanted` is false.
export function useIntegrations(appId: string, wanted = true): IntegrationsLists {
  const { user } = useAuth();
  const userId = user?.id;
  const email = user?.email;
  const [owned, setOwned] = useState<IntegrationRecord[]>([]);
  const [shared, setShared] = useState<IntegrationRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<Error | null>(null);
  const [knownFor, setKnownFor] = useState<string | null>(null);
  const { startFetch } = useLatestFetch();
  const listsKey = `${userId ?? ''} ${appId}`;

  const refetch = useCallback(async () => {
    if (!wanted) return;
    // Only the newest fetch of a mounted component may change the lists, so
    // a slow answer for a previous user never lands.
    const current = startFetch();
    if (!userId || !appId) {
      setLoading(false);
      setOwned([]);
      setShared([]);
      setKnownFor(listsKey);
      return;
    }
    setLoading(true);
    setError(null);
    try {
      // The two lists are read side by side; a failure of the owned one is reported first.
      const [ownedRead, sharedRead] = await Promise.allSettled([fetchOwned(userId, email), fetchShared(userId, appId)]);
      if (ownedRead.status === 'rejected') throw ownedRead.reason;
      if (sharedRead.status === 'rejected') throw sharedRead.reason;
      const ownedRecords = ownedRead.value;
      const sharedRecords = sharedRead.value;
      if (current()) {
        setOwned(ownedRecords);
        setShared(sharedRecords);
      }
    } catch (failure) {
      console.error('Error fetching integrations:', failure);
      if (current()) setError(failure instanceof Error ? failure : new Error('Failed to fetch integrations'));
    } finally {
      if (current()) {
        setLoading(false);
        setKnownFor(listsKey);
      }
    }
  }, [wanted, userId, email, appId, listsKey, startFetch]);

  useEffect(() => {
    void refetch();
  }, [refetch]);

  const allIntegrations = useMemo(() => [...owned, ...shared], [owned, shared]);
  return {
    ownedIntegrations: owned,
    sharedIntegrations: shared,
    allIntegrations,
    loading,
    known: knownFor === listsKey,
    error,
    refetch,
  };
}
