'use client';

import { useRouter } from 'next/navigation';
import { useEffect } from 'react';
import { useDesktop } from '../../lib/desktop/DesktopProvider';
import { useUpdater } from '../../lib/updates/useUpdater';

export interface UpdateBannerProps {
  settingsPath?: string;
  autoCheck?: boolean;
  actionText?: string;
  message?: string;
  forceShow?: boolean;
}

// A bar above the frame that announces a newer release and leads to the
// settings page, where it is installed. A failed check shows nothing, and
// neither does a release this copy cannot install itself (a package
// manager's copy, a development build): the Updates card says why.
export function UpdateBanner({
  settingsPath = '/settings',
  autoCheck = true,
  actionText = 'Open Settings',
  message = 'An update is available',
  forceShow = false,
}: UpdateBannerProps) {
  const router = useRouter();
  const { isDesktop } = useDesktop();
  const { updateInfo, checkForUpdates } = useUpdater();

  useEffect(() => {
    if (autoCheck && isDesktop) void checkForUpdates();
  }, [autoCheck, isDesktop, checkForUpdates]);

  const installable = updateInfo?.shouldUpdate && updateInfo.installable !== false;
  if (!forceShow && !(isDesktop && installable)) return null;
  return (
    // A landmark of its own, so that it is not content outside every landmark.
    <section aria-label="Update" className="relative z-50 w-full">
      <div role="status" className="flex w-full items-center justify-center gap-4 bg-blue-700 px-4 py-2">
        <span className="text-xs text-white">
          {message}
          {updateInfo?.version && <span className="ml-1 opacity-80">{`(v${updateInfo.version})`}</span>}
        </span>
        <button
          type="button"
          onClick={() => router.push(settingsPath)}
          className="rounded-full bg-white/20 px-4 py-1 text-xs font-medium text-white transition-colors hover:bg-white/30"
        >
          {actionText}
        </button>
      </div>
    </section>
  );
}
