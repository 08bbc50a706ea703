import { runCommand } from '../desktop/command';

let desktopFlag: boolean | null = null;

// Asks the shell once per page whether the page runs in the desktop shell;
// a failed call means a plain browser. Calls made before the first answer
// each ask; the answers agree.
export async function probeDesktop(): Promise<boolean> {
  if (desktopFlag !== null) return desktopFlag;
  let answer: boolean;
  try {
    answer = (await runCommand<unknown>('is_desktop')) === true;
  } catch {
    answer = false;
  }
  desktopFlag = answer;
  return answer;
}

export function resetDesktopProbeForTesting(): void {
  desktopFlag = null;
}
