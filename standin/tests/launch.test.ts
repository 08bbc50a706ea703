// Suites that need the stand-in fail when its program is missing, rather than skip.
import { expect, it } from 'vitest';

import { launchStandin } from '../client/standin-process';

it('refuses to launch a stand-in program that does not exist, naming where it looked', async () => {
  const bin = '/nonexistent/build/standin/standin';
  await expect(launchStandin(bin, [])).rejects.toThrow(
    `stand-in binary not found at ${bin}: build it with ./scripts/build.sh`,
  );
});
