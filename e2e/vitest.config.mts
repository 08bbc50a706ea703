import { defineConfig } from 'vitest/config';

// Tests against the built programs: the desktop window under Xvfb and the
// export in Chromium. They start their own processes, so files run one at a
// time to keep the machine's two cores for the programs under test.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ['**/*.test.ts'],
    environment: 'node',
    globalSetup: ['./support/global-setup.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
