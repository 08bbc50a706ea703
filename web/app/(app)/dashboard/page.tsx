'use client';

import { DashboardPage } from '@/features/dashboard/page/DashboardPage';

export default function DashboardRoute() {
  return <DashboardPage />;
}
