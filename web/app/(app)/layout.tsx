'use client';

import type { ReactNode } from 'react';

export default function AppLayout({ children }: { children: ReactNode }) {
  return <div className="flex h-full flex-col text-zinc-100">{children}</div>;
}
