import { spawn } from 'node:child_process';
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
  await new Promise((r) => setTimeout(r, 300));
  return () => {
    windowManager.kill();
    xvfb.stop();
  };
}
