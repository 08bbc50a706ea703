import { percentComplete } from '../../lib/updates/downloadProgress';
import type { DownloadProgress } from '../../lib/updates/types';
import { cn } from '../../ui/cn';
import type { SettingsPalette } from './palette';

export const UNKNOWN_SIZE_TEXT = 'Downloading (size unknown)';

// The download's share as a bar and a whole percentage. A release that
// announced no size never moves the count, so the bar pulses across its full
// width instead of standing at 0 %.
export function InstallProgress({ progress, palette }: { progress: DownloadProgress; palette: SettingsPalette }) {
  const percent = percentComplete(progress);
  return (
    <div className="flex flex-col gap-2">
      <p className={cn('text-xs', palette.secondary)}>Installing update...</p>
      <div
        role="progressbar"
        aria-label="Update download"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent === null ? undefined : Math.round(percent)}
        className={cn('h-2 w-full overflow-hidden rounded-full', palette.progressTrack)}
      >
        <div
          className={cn(
            'h-full rounded-full bg-zinc-300 transition-all duration-300',
            percent === null && 'animate-pulse',
          )}
          style={{ width: `${percent ?? 100}%` }}
        />
      </div>
      <p className={cn('text-xs', palette.faint)}>
        {percent === null ? UNKNOWN_SIZE_TEXT : `${Math.round(percent)}% complete`}
      </p>
    </div>
  );
}
