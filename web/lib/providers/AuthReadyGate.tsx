'use client';

import type { ReactNode } from 'react';
import { AppConfigProvider } from '../app-config/AppConfigProvider';
import { useAuth } from '../auth/AuthProvider';
import { IntegrationsProvider } from '../integrations/IntegrationsProvider';
import { WaitingCover } from '../../ui/WaitingCover';

export interface SharedProvidersProps {
  appId: string;
  children: ReactNode;
  lightMode?: boolean;
}

// Nothing below exists until the stored session has been restored.
export function AuthReadyGate({ appId, children, lightMode = false }: SharedProvidersProps) {
  const { isInitializing } = useAuth();
  if (isInitializing) return <WaitingCover lightMode={lightMode} />;
  return (
    <AppConfigProvider appIdentifier={appId}>
      <IntegrationsProvider>{children}</IntegrationsProvider>
    </AppConfigProvider>
  );
}
