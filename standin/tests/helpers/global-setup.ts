// Once per run: find the binary, make a test CA with a localhost certificate, and sign two
// releases into an update-feed folder. Every test file then starts its own stand-in.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';

const standinDir = fileURLToPath(new URL('../..', import.meta.url));
const repoRoot = resolve(standinDir, '..');

export interface StandinEnvironment {
  bin: string;
  configPath: string;
  certDir: string;
  feedDir: string;
  updatePublicKey: string;
}

declare module 'vitest' {
  export interface ProvidedContext {
    standin: StandinEnvironment;
  }
}

export default function setup(project: TestProject) {
  const bin = resolve(repoRoot, process.env.STANDIN_BIN ?? 'build/standin/standin');
  if (!existsSync(bin)) {
    throw new Error(`stand-in binary not found at ${bin}; build it (cmake) or set STANDIN_BIN`);
  }
  // The account database's prepared cluster, made once here rather than by the first stand-in
  // (within some test's time limit) after the SQL changed.
  execFileSync(bin, ['--prepare-database'], { stdio: 'inherit' });
  const work = mkdtempSync(join(tmpdir(), 'standin-tests-'));
  const certDir = join(work, 'certs');
  const feedDir = join(work, 'feed');
  const run = (script: string, args: string[]) =>
    execFileSync('bash', [join(standinDir, 'scripts', script), ...args], { encoding: 'utf8' });
  run('make-test-certs.sh', [certDir]);
  run('sign-update.sh', [feedDir, '0.2.13']);
  const signed = run('sign-update.sh', [feedDir, '0.3.0']);
  const updatePublicKey = /^pubkey (\S+)$/m.exec(signed)?.[1] ?? '';

  project.provide('standin', {
    bin,
    configPath: join(standinDir, 'config', 'demo.json'),
    certDir,
    feedDir,
    updatePublicKey,
  });
  return () => rmSync(work, { recursive: true, force: true });
}
