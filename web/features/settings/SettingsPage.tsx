'use client';

import { useCallback, useState } from 'react';
import { useAuth } from '../../lib/auth/AuthProvider';
import { useDesktop } from '../../lib/desktop/DesktopProvider';
import { useUpdater } from '../../lib/updates/useUpdater';
import { cn } from '../../ui/cn';
import { Spinner } from '../../ui/Spinner';
import { settingsPalette } from './palette';
import { ProfileCard } from './ProfileCard';
import { NoticeBox } from './SettingsCard';
import { TroubleshootingCard } from './TroubleshootingCard';
import { UpdatesCard } from './UpdatesCard';
import { useAppDataReset } from './useAppDataReset';
import { useAppVersion } from './useAppVersion';
import { useMemberRecord } from './useMemberRecord';
import { useUpToDateExpiry } from './useUpToDateExpiry';

export interface SettingsPageProps {
  appName: string;
  lightMode?: boolean;
}

// The account page: profile and sign-out everywhere; updates and the reset
// of local data in the desktop shell only.
export function SettingsPage({ appName, lightMode = false }: SettingsPageProps) {
  const { user, isInitializing, signOut } = useAuth();
  const { isDesktop } = useDesktop();
  const updater = useUpdater();
  const { member, memberLoading } = useMemberRecord(user?.id ?? null);
  const version = useAppVersion(isDesktop);
  const reset = useAppDataReset(isDesktop);
  const [loggingOut, setLoggingOut] = useState(false);
  useUpToDateExpiry(updater.updateInfo, updater.clearUpdateInfo);
  const palette = settingsPalette(lightMode);

  const logOut = useCallback(async () => {
    setLoggingOut(true);
    await signOut();
    setLoggingOut(false);
  }, [signOut]);

  if (isInitializing || memberLoading || !user) {
    return (
      <div className="flex h-full w-full items-center justify-center">
        <Spinner lightMode={lightMode} />
      </div>
    );
  }

  return (
    <div className="scrollbar-hide relative z-50 h-full w-full overflow-y-auto px-16 pt-20 pb-12">
      <div className="mx-auto w-full max-w-4xl">
        <header className="mb-12 flex flex-col gap-2">
          <h1 className={cn('text-3xl font-extrabold tracking-tight', palette.heading)}>Account</h1>
          <p className={cn('text-sm', palette.subheading)}>Manage your account</p>
        </header>
        <div className="flex flex-col gap-8 pb-40">
          <ProfileCard user={user} member={member} loggingOut={loggingOut} onLogOut={logOut} palette={palette} />
          {isDesktop && (
            <UpdatesCard
              appName={appName}
              version={version}
              updater={updater}
              palette={palette}
              lightMode={lightMode}
            />
          )}
          {isDesktop && (
            <TroubleshootingCard
              confirming={reset.confirming}
              resetting={reset.resetting}
              onAsk={reset.ask}
              onConfirm={() => void reset.reset()}
              onCancel={reset.cancel}
              palette={palette}
            />
          )}
          {reset.pageError && (
            <NoticeBox tone="error" palette={palette}>
              {reset.pageError}
            </NoticeBox>
          )}
          {reset.pageSuccess && (
            <NoticeBox tone="success" palette={palette}>
              {reset.pageSuccess}
            </NoticeBox>
          )}
        </div>
      </div>
    </div>
  );
}
