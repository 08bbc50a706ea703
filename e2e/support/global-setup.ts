import { mkdirSync } from 'node:fs';
import { ARTIFACTS_DIR } from './paths';
import { startXvfb } from './xvfb';

export default async function setup() {
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  const xvfb = await startXvfb();
  process.env.VELTRANO_TEST_DISPLAY = xvfb.display;
  return () => xvfb.stop();
}
