import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { REPO_ROOT } from './paths';

// The version the build gives the application, from the configuration it
// compiles in: tests never write a release's version down themselves.
export const CONFIGURED_VERSION: string = JSON.parse(
  readFileSync(resolve(REPO_ROOT, 'native/config/app.json'), 'utf8'),
).version;

// The next patch version after `version`.
export function nextPatch(version: string): string {
  const [major, minor, patch] = version.split('.').map(Number);
  return `${major}.${minor}.${patch + 1}`;
}

// A version below `version`: the patch, minor or major one step back.
export function previousVersion(version: string): string {
  const [major, minor, patch] = version.split('.').map(Number);
  if (patch > 0) return `${major}.${minor}.${patch - 1}`;
  if (minor > 0) return `${major}.${minor - 1}.0`;
  if (major > 0) return `${major - 1}.0.0`;
  throw new Error(`no version is below ${version}`);
}
