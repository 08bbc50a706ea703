'use client';

import { useLayoutEffect } from 'react';
import { useAuth } from '@/lib/auth/AuthProvider';
import { useIntegrationsContext } from '@/lib/integrations/IntegrationsProvider';
import { APP_UUID } from '@/lib/settings';
import { DataService } from './DataService';
import { identityFollowerOf } from './layer/IdentityFollower';

// The one DataService, bound to the signed-in user and the selected KEVRA
// integration's owner through the page's one identity follower, which also
// empties the data layer's caches when either changes. A layout effect, so
// that the binding is in place before any descendant's ordinary effect sends
// a request.
export function useDataService(): DataService {
  const service = DataService.getInstance();
  const { user } = useAuth();
  const { loading, allIntegrations, getOwnerUserId } = useIntegrationsContext();
  const userId = user?.id ?? null;

  useLayoutEffect(() => {
    identityFollowerOf(service).follow({
      userId,
      integrationsLoading: loading,
      ownerUserId: () => getOwnerUserId('kevra'),
      appId: APP_UUID,
    });
  }, [service, userId, loading, allIntegrations, getOwnerUserId]);

  return service;
}
