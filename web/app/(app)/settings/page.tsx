'use client';

import { SettingsPage } from '@/features/settings/SettingsPage';
import { APP_NAME } from '@/lib/settings';

export default function SettingsRoute() {
  return <SettingsPage appName={APP_NAME} />;
}
