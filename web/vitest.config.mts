import { defineConfig } from 'vitest/config';
import { resolve } from 'node:path';

export default defineConfig({
  resolve: { alias: { '@': resolve(import.meta.dirname) } },
  test: {
    root: import.meta.dirname,
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', '.next/**'],
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    // Many suites talk to a real stand-in over HTTP; on a busy CI machine a
    // typed address and a few round trips can pass vitest's 5 s default.
    testTimeout: 20_000,
  },
});
