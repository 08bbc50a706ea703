import { defineConfig } from 'vitest/config';

// Benchmarks in the desktop window (and beside it, Chromium's app window):
// run on demand, never by the test command. They print their figures and
// write them to test-artifacts/. A benchmark that runs past its test's time
// limit fails, and its hooks end the programs it started.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ['*.measure.ts'],
    environment: 'node',
    globalSetup: ['../support/global-setup.ts'],
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 300_000,
  },
});
