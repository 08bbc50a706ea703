'use client';

import type { ReactNode } from 'react';
import { SharedProviders } from '@/shared/providers/SharedProviders';
import { APP_IDENTIFIER } from '@/shared/settings';

export function Providers({ children }: { children: ReactNode }) {
  return <SharedProviders appId={APP_IDENTIFIER}>{children}</SharedProviders>;
}
