import { resolve } from 'node:path';

export const REPO_ROOT = resolve(__dirname, '..', '..');
export const BUILD_DIR = process.env.VELTRANO_BUILD_DIR ?? resolve(REPO_ROOT, 'build');
export const WINDOW_HARNESS = resolve(BUILD_DIR, 'native', 'tests', 'veltrano_window_harness');
export const ARTIFACTS_DIR = resolve(REPO_ROOT, 'test-artifacts');
