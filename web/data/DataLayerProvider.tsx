'use client';

import { createContext, useContext, useLayoutEffect, useState, type ReactNode } from 'react';
import { useAuth } from '@/shared/auth/AuthProvider';
import { useIntegrationsContext } from '@/shared/integrations/IntegrationsProvider';
import { DataLayer, type DataLayerApi } from './layer/DataLayer';
import { useDataService } from './useDataService';

const DataLayerContext = createContext<DataLayerApi | null>(null);

export function DataLayerProvider({ children }: { children: ReactNode }) {
  const service = useDataService();
  const { user } = useAuth();
  const { getOwnerUserId } = useIntegrationsContext();
  const [layer] = useState(() => new DataLayer(service));
  const userId = user?.id ?? null;
  const ownerId = getOwnerUserId('kevra');

  useLayoutEffect(() => {
    layer.followIdentity(userId, ownerId);
  }, [layer, userId, ownerId]);

  return <DataLayerContext.Provider value={layer.api}>{children}</DataLayerContext.Provider>;
}

export function useDataLayer(): DataLayerApi {
  const value = useContext(DataLayerContext);
  if (!value) throw new Error('useDataLayer must be used within a DataLayerProvider');
  return value;
}
