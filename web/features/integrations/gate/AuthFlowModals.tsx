'use client';

import { useCallback, type ReactNode } from 'react';
import { useAuth } from '../../../lib/auth/AuthProvider';
import { IntegrationsModal } from '../dialog/IntegrationsModal';
import { useIntegrationsContext } from '../../../lib/integrations/IntegrationsProvider';

export interface AuthFlowModalsProps {
  appName: string;
  children: ReactNode;
  lightMode?: boolean;
}

const doNothing = () => {};

// Shows the protected content when every required integration is connected,
// else the integrations dialog alone.
export function AuthFlowModals({ children, lightMode = false }: AuthFlowModalsProps) {
  const { user } = useAuth();
  const { known, hasAllRequiredIntegrations, missingIntegrations, refreshIntegrations } = useIntegrationsContext();
  // A refresh keeps what the last read decided until the new lists are in.
  const state = !known ? 'unknown' : hasAllRequiredIntegrations ? 'connected' : 'missing';

  const onIntegrationComplete = useCallback(async () => {
    await refreshIntegrations();
  }, [refreshIntegrations]);

  return (
    <>
      {(!user || state === 'unknown') && <div className="fixed inset-0 z-50 bg-zinc-900" />}
      {state === 'connected' && children}
      <IntegrationsModal
        isOpen={state === 'missing'}
        requiredIntegrations={missingIntegrations}
        onIntegrationComplete={onIntegrationComplete}
        onClose={doNothing}
        lightMode={lightMode}
      />
    </>
  );
}
