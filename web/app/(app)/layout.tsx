'use client';

import type { ReactNode } from 'react';
import { AppLayout } from '../_components/AppLayout';

export default function ProtectedLayout({ children }: { children: ReactNode }) {
  return <AppLayout>{children}</AppLayout>;
}
