'use client';

import { IntegrationsPage } from '@/shared/integrations/page/IntegrationsPage';
import { APP_NAME } from '@/shared/settings';

export default function IntegrationsRoute() {
  return <IntegrationsPage appName={APP_NAME} />;
}
