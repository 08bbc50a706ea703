'use client';

import { DashboardPage } from '@/dashboard/page/DashboardPage';

export default function DashboardRoute() {
  return <DashboardPage />;
}
