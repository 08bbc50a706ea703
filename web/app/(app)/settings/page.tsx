'use client';

import { SettingsPage } from '@/shared/settings-page/SettingsPage';
import { APP_NAME } from '@/shared/settings';

export default function SettingsRoute() {
  return <SettingsPage appName={APP_NAME} />;
}
