import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { ARTIFACTS_DIR } from './paths';
import { startXvfb } from './xvfb';

export default async function setup() {
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  const xvfb = await startXvfb();
  process.env.VELTRANO_TEST_DISPLAY = xvfb.display;
  // A window manager, so that minimise, full screen and maximise act as on a
  // desktop rather than being ignored by a bare X server.
  const windowManager = spawn('openbox', ['--sm-disable'], {
    env: { ...process.env, DISPLAY: xvfb.display },
    stdio: 'ignore',
  });
  await waitForWindowManager(xvfb.display);
  return () => {
    windowManager.kill();
    xvfb.stop();
  };
}

// An EWMH window manager announces itself with a check window on the root.
async function waitForWindowManager(display: string): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    const root = execFileSync('xprop', ['-display', display, '-root', '_NET_SUPPORTING_WM_CHECK']).toString();
    if (root.includes('window id')) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('the window manager did not start within 10 s');
}
