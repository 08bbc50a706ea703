'use client';

import { useRouter } from 'next/navigation';
import { useEffect, type ReactNode } from 'react';
import { useAppConfig } from '../../../lib/app-config/AppConfigProvider';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { useIntegrationsContext } from '../../../lib/integrations/IntegrationsProvider';
import { WaitingCover } from '../../../ui/WaitingCover';
import { AuthFlowModals } from './AuthFlowModals';
import { gateView, shouldRedirectToSignIn } from './gate-view';

export interface ProtectedWithAuthFlowProps {
  appName: string;
  redirectTo?: string;
  children: ReactNode;
  lightMode?: boolean;
}

// Sends a signed-out user to sign-in and waits while the account, the
// configuration or the integrations load.
export function ProtectedWithAuthFlow({
  appName,
  redirectTo = '/',
  children,
  lightMode = false,
}: ProtectedWithAuthFlowProps) {
  const router = useRouter();
  const { user, isInitializing } = useAuth();
  const { loading: configLoading } = useAppConfig();
  const { known: integrationsKnown } = useIntegrationsContext();

  useEffect(() => {
    if (shouldRedirectToSignIn(isInitializing, !!user)) router.push(redirectTo);
  }, [isInitializing, user, redirectTo, router]);

  const view = gateView({
    isInitializing,
    configLoading,
    // Only the first read waits: a refresh after an add, save or delete
    // keeps the page (and the frame's update banner) mounted.
    integrationsLoading: !integrationsKnown,
    hasUser: !!user,
    hasAllRequiredIntegrations: true, // the gate inside decides between dialog and page
  });
  if (view === 'waiting') return <WaitingCover lightMode={lightMode} />;
  return (
    <AuthFlowModals appName={appName} lightMode={lightMode}>
      {children}
    </AuthFlowModals>
  );
}
