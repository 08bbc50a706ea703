'use client';

import { createContext, useContext, useLayoutEffect, useState, type ReactNode } from 'react';
import { DataLayer, type DataLayerApi } from './layer/DataLayer';
import { identityFollowerOf } from './layer/IdentityFollower';
import { useDataService } from './useDataService';

const DataLayerContext = createContext<DataLayerApi | null>(null);

export function DataLayerProvider({ children }: { children: ReactNode }) {
  const service = useDataService();
  const [layer] = useState(() => new DataLayer(service));

  // A change of user or owner empties the layer's caches (and a sign-out also
  // the service's binding), wherever the service's hook first sees it.
  useLayoutEffect(() => identityFollowerOf(service).attach(layer), [service, layer]);

  return <DataLayerContext.Provider value={layer.api}>{children}</DataLayerContext.Provider>;
}

export function useDataLayer(): DataLayerApi {
  const value = useContext(DataLayerContext);
  if (!value) throw new Error('useDataLayer must be used within a DataLayerProvider');
  return value;
}
