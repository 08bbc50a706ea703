'use client';

import { useRouter } from 'next/navigation';
import { useEffect, type ReactNode } from 'react';
import { useAppConfig } from '../app-config/AppConfigProvider';
import { useAuth } from '../auth/AuthProvider';
import { useIntegrationsContext } from '../integrations/IntegrationsProvider';
import { WaitingCover } from '../providers/WaitingCover';
import { AuthFlowModals } from './AuthFlowModals';

export interface ProtectedWithAuthFlowProps {
  appName: string;
  redirectTo?: string;
  children: ReactNode;
  lightMode?: boolean;
}

// Sends a signed-out user to sign-in and waits while the account, the
// configuration or the integrations load.
export function ProtectedWithAuthFlow({ appName, redirectTo = '/', children, lightMode = false }: ProtectedWithAuthFlowProps) {
  const router = useRouter();
  const { user, isInitializing } = useAuth();
  const { loading: configLoading } = useAppConfig();
  const { loading: integrationsLoading } = useIntegrationsContext();

  useEffect(() => {
    if (!isInitializing && !user) router.push(redirectTo);
  }, [isInitializing, user, redirectTo, router]);

  if (isInitializing || configLoading || integrationsLoading || !user) return <WaitingCover lightMode={lightMode} />;
  return (
    <AuthFlowModals appName={appName} lightMode={lightMode}>
      {children}
    </AuthFlowModals>
  );
}
