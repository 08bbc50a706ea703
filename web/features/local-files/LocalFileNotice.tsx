'use client';

import { useEffect, useState } from 'react';
import { useDesktop } from '../../lib/desktop/DesktopProvider';
import { listen } from '../../lib/desktop/events';

// The shell's event for a local file (the settings store, the cookie file)
// that it could not read: it set the file aside and started afresh.
export const LOCAL_FILE_EVENT = 'veltrano:local-file';

export interface LocalFileProblem {
  path: string;
  keptAs: string | null;
  reason: string;
}

const fileName = (path: string) => path.slice(path.lastIndexOf('/') + 1);

// A bar at the foot of the window for each such file, until dismissed. The
// shell tells one page once, so a reload does not bring it back.
export function LocalFileNotice() {
  const { isDesktop } = useDesktop();
  const [problems, setProblems] = useState<LocalFileProblem[]>([]);

  useEffect(() => {
    if (!isDesktop) return;
    let active = true;
    let stop: (() => Promise<void>) | undefined;
    listen<LocalFileProblem>(LOCAL_FILE_EVENT, (problem) => setProblems((shown) => [...shown, problem]))
      .then((unlisten) => {
        if (active) stop = unlisten;
        else void unlisten().catch(() => {});
      })
      .catch(() => {});
    return () => {
      active = false;
      void stop?.().catch(() => {});
    };
  }, [isDesktop]);

  if (problems.length === 0) return null;
  const dismiss = (index: number) => setProblems((shown) => shown.filter((_, i) => i !== index));
  return (
    <section aria-label="Local files" className="fixed inset-x-0 bottom-0 z-50">
      {problems.map((problem, index) => (
        <div
          key={`${problem.path}-${index}`}
          role="alert"
          className="flex w-full items-center justify-center gap-4 border-t border-amber-500/40 bg-amber-700 px-4 py-2"
        >
          <span className="text-xs text-white">
            {`${fileName(problem.path)} could not be read (${problem.reason}) and was started afresh.`}
            <span className="ml-1 opacity-80">
              {problem.keptAs ? `What it held is kept as ${problem.keptAs}.` : `It is at ${problem.path}.`}
            </span>
          </span>
          <button
            type="button"
            onClick={() => dismiss(index)}
            className="rounded-full bg-white/20 px-4 py-1 text-xs font-medium text-white transition-colors hover:bg-white/30"
          >
            Dismiss
          </button>
        </div>
      ))}
    </section>
  );
}
