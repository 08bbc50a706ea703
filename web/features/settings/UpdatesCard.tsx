import { useEffect, useRef } from 'react';
import type { UpdaterState } from '../../lib/updates/useUpdater';
import { cn } from '../../ui/cn';
import { Spinner } from '../../ui/Spinner';
import { NOT_INSTALLABLE_MESSAGE } from '../../lib/updates/messages';
import { InstallProgress } from './InstallProgress';
import { formatLongDate } from './longDate';
import type { SettingsPalette } from './palette';
import { BUTTON_SHAPE, NOT_AVAILABLE, NoticeBox, SettingsCard, SettingsField } from './SettingsCard';
import type { VersionState } from './useAppVersion';

export interface UpdatesCardProps {
  appName: string;
  version: VersionState;
  updater: UpdaterState;
  palette: SettingsPalette;
  lightMode: boolean;
}

export function UpdatesCard({ appName, version, updater, palette, lightMode }: UpdatesCardProps) {
  const { updateInfo, isChecking, isInstalling, downloadProgress, error } = updater;
  const upToDate = !isChecking && updateInfo && !updateInfo.shouldUpdate;
  const available = !isChecking && updateInfo?.shouldUpdate ? updateInfo : null;
  const installable = available !== null && available.installable !== false;
  const button = cn(BUTTON_SHAPE, palette.updateButton);
  const checkButton = useRef<HTMLButtonElement>(null);

  // An answer that appears above the check button pushes it down: a check
  // pressed from the keyboard stays in view.
  useEffect(() => {
    const check = checkButton.current;
    if (check && check === document.activeElement) check.scrollIntoView({ block: 'nearest' });
  }, [isChecking, updateInfo, error]);

  return (
    <SettingsCard title="Updates" palette={palette}>
      <SettingsField label="Current Version" palette={palette}>
        {version.version || (version.failed ? NOT_AVAILABLE : 'Loading...')}
      </SettingsField>
      {isChecking && (
        <div className="flex items-center gap-3">
          <Spinner size="sm" lightMode={lightMode} />
          <span className={cn('text-xs', palette.secondary)}>Checking for updates...</span>
        </div>
      )}
      {upToDate && <p className={cn('text-xs', palette.emphasis)}>{`You are on the latest version of ${appName}`}</p>}
      {available && (
        <>
          <SettingsField label="New Version Available" palette={palette}>
            <span className={cn('font-medium', palette.emphasis)}>{available.version}</span>
          </SettingsField>
          {available.date && (
            <SettingsField label="Release Date" palette={palette}>
              {formatLongDate(available.date)}
            </SettingsField>
          )}
          {available.body && (
            <SettingsField label="What's New" palette={palette}>
              <p className="whitespace-pre-wrap">{available.body}</p>
            </SettingsField>
          )}
        </>
      )}
      {isInstalling && downloadProgress && <InstallProgress progress={downloadProgress} palette={palette} />}
      {error && (
        <NoticeBox tone="error" palette={palette}>
          <p>{error.message}</p>
          <button type="button" onClick={updater.clearError} className="mt-2 underline hover:no-underline">
            Dismiss
          </button>
        </NoticeBox>
      )}
      {available?.installable === false && (
        <p className={cn('text-xs', palette.secondary)}>{NOT_INSTALLABLE_MESSAGE}</p>
      )}
      {/* The check stays where it was pressed, through the check and its answer, so that
          the keyboard focus on it is not lost; it gives way only to an update to install. */}
      {!installable && !isInstalling && (
        <button
          ref={checkButton}
          type="button"
          aria-disabled={isChecking || undefined}
          onClick={() => {
            if (!isChecking) void updater.checkForUpdates();
          }}
          className={cn(button, isChecking && 'cursor-default opacity-50')}
        >
          Check for Updates
        </button>
      )}
      {installable && !isInstalling && (
        <button type="button" onClick={() => void updater.installUpdateAndRestart()} className={button}>
          Install Update &amp; Restart
        </button>
      )}
    </SettingsCard>
  );
}
