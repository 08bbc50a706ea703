'use client';

import { useLayoutEffect, useRef } from 'react';
import { useAuth } from '@/shared/auth/AuthProvider';
import { useIntegrationsContext } from '@/shared/integrations/IntegrationsProvider';
import { APP_UUID } from '@/shared/settings';
import { DataService } from './DataService';
import { bindDataService, type BindingMemory } from './layer/bindDataService';

// The one DataService, bound to the signed-in user and the selected KEVRA
// integration's owner. A layout effect, so that the binding is in place before
// any descendant's ordinary effect sends a request.
export function useDataService(): DataService {
  const service = DataService.getInstance();
  const { user } = useAuth();
  const { loading, allIntegrations, getOwnerUserId } = useIntegrationsContext();
  const memory = useRef<BindingMemory>({ userId: null, ownerId: null });
  const userId = user?.id ?? null;

  useLayoutEffect(() => {
    bindDataService(service, memory.current, {
      userId,
      integrationsLoading: loading,
      ownerUserId: () => getOwnerUserId('kevra'),
      appId: APP_UUID,
    });
  }, [service, userId, loading, allIntegrations, getOwnerUserId]);

  return service;
}
