import { ExclamationTriangleIcon } from '@heroicons/react/24/outline';
import { cn } from '../../ui/cn';
import { Spinner } from '../../ui/Spinner';
import type { SettingsPalette } from './palette';
import { BUTTON_SHAPE, SettingsCard } from './SettingsCard';

export interface TroubleshootingCardProps {
  confirming: boolean;
  resetting: boolean;
  onAsk: () => void;
  onConfirm: () => void;
  onCancel: () => void;
  palette: SettingsPalette;
}

export function TroubleshootingCard({
  confirming,
  resetting,
  onAsk,
  onConfirm,
  onCancel,
  palette,
}: TroubleshootingCardProps) {
  return (
    <SettingsCard title="Troubleshooting" palette={palette}>
      <p className={cn('text-xs', palette.secondary)}>
        If you&apos;re experiencing issues with the app, you can reset all local data. This will sign you out and clear
        all cached data.
      </p>
      {confirming ? (
        <div className={cn('rounded-lg p-4 text-sm', palette.errorBox, palette.errorText)}>
          <p className="mb-4 font-medium">
            Are you sure? This will clear all local data and restart the app. You will need to sign in again.
          </p>
          <div className="flex gap-3">
            <button
              type="button"
              onClick={onConfirm}
              disabled={resetting}
              className={cn(BUTTON_SHAPE, 'flex items-center gap-2 disabled:opacity-50', palette.confirmButton)}
            >
              {resetting ? (
                <>
                  <Spinner size="sm" />
                  Resetting...
                </>
              ) : (
                'Yes, Reset Everything'
              )}
            </button>
            <button
              type="button"
              onClick={onCancel}
              disabled={resetting}
              className={cn(BUTTON_SHAPE, 'disabled:opacity-50', palette.cancelButton)}
            >
              Cancel
            </button>
          </div>
        </div>
      ) : (
        <button
          type="button"
          onClick={onAsk}
          className={cn(BUTTON_SHAPE, 'flex items-center gap-2', palette.resetButton)}
        >
          <ExclamationTriangleIcon className="h-4 w-4" />
          Reset App Data
        </button>
      )}
    </SettingsCard>
  );
}
