'use client';

import { AuthProvider } from '../auth/AuthProvider';
import { DesktopProvider } from '../desktop/DesktopProvider';
import { AuthReadyGate, type SharedProvidersProps } from './AuthReadyGate';

export function SharedProviders({ appId, children, lightMode = false }: SharedProvidersProps) {
  return (
    <DesktopProvider>
      <AuthProvider>
        <AuthReadyGate appId={appId} lightMode={lightMode}>
          {children}
        </AuthReadyGate>
      </AuthProvider>
    </DesktopProvider>
  );
}
