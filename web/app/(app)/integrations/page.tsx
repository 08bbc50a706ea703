'use client';

import { IntegrationsPage } from '@/features/integrations/page/IntegrationsPage';
import { APP_NAME } from '@/lib/settings';

export default function IntegrationsRoute() {
  return <IntegrationsPage appName={APP_NAME} />;
}
