import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { ACCOUNT_SERVICE_PUBLIC_KEY, ACCOUNT_SERVICE_URL, APP_UUID } from '../../web/lib/settings';
import { BUILD_DIR, REPO_ROOT } from './paths';
import { DEFAULT_PORTS } from './standin';

export const RELEASE_SCRIPT = resolve(REPO_ROOT, 'scripts/release.sh');
// Kept between runs, so that a second run of the tests builds only what changed.
export const RELEASE_BUILD_DIR = resolve(BUILD_DIR, 'release-test');
export const archiveName = (version: string) => `veltrano-${version}-linux-x86_64.tar.gz`;
export const debName = (version: string) => `veltrano_${version}_amd64.deb`;

// A throw-away minisign key pair: the secret key's path and the public key
// as the application configuration takes it.
export function makeSigningKey(dir: string): { secretKey: string; publicKey: string } {
  mkdirSync(dir, { recursive: true });
  execFileSync('minisign', ['-G', '-W', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')], {
    stdio: 'ignore',
  });
  return { secretKey: join(dir, 'release.key'), publicKey: readFileSync(join(dir, 'release.pub')).toString('base64') };
}

// A throw-away OpenPGP key that signs apt repositories: the secret key file
// the release command takes, its fingerprint, and the public key file that
// apt trusts.
export function makeAptSigningKey(dir: string): { secretKey: string; fingerprint: string; publicKey: string } {
  const home = join(dir, 'gnupg');
  mkdirSync(home, { recursive: true, mode: 0o700 });
  const gpg = (...args: string[]) => execFileSync('gpg', ['--batch', '--quiet', '--homedir', home, ...args]);
  try {
    gpg('--passphrase', '', '--quick-gen-key', 'Veltrano Tests <tests@example.com>', 'ed25519', 'sign', 'never');
    const fingerprint = /^fpr:+([0-9A-F]+):/m.exec(gpg('--with-colons', '--list-secret-keys').toString())![1];
    writeFileSync(join(dir, 'apt.key'), gpg('--armor', '--export-secret-keys', fingerprint));
    writeFileSync(join(dir, 'apt.gpg'), gpg('--export', fingerprint));
    return { secretKey: join(dir, 'apt.key'), fingerprint, publicKey: join(dir, 'apt.gpg') };
  } finally {
    execFileSync('gpgconf', ['--homedir', home, '--kill', 'gpg-agent']);
    rmSync(home, { recursive: true, force: true });
  }
}

// The two keys of a release: minisign for the update archive, OpenPGP for
// the apt repository.
export interface ReleaseKeys {
  updates: { secretKey: string; publicKey: string };
  apt: { secretKey: string; fingerprint: string; publicKey: string };
}

export function makeReleaseKeys(dir: string): ReleaseKeys {
  return { updates: makeSigningKey(join(dir, 'updates')), apt: makeAptSigningKey(join(dir, 'apt')) };
}

// The release command's arguments that name the keys.
export const signingArguments = (keys: ReleaseKeys) => [
  '--signing-key',
  keys.updates.secretKey,
  '--apt-signing-key',
  keys.apt.secretKey,
];

// Every setting of a test release against the stand-in on its default ports,
// with the test CA it serves HTTPS with.
export function standinReleaseSettings(keys: ReleaseKeys): Record<string, string> {
  return {
    ACCOUNT_SERVICE_URL,
    ACCOUNT_SERVICE_PUBLIC_KEY,
    APP_UUID,
    KEVRA_API_HOST: `127.0.0.1:${DEFAULT_PORTS.kevra}`,
    AI_API_HOST: `127.0.0.1:${DEFAULT_PORTS.ai}`,
    UPDATE_ENDPOINT_HOST: `127.0.0.1:${DEFAULT_PORTS.updates}`,
    UPDATER_PUBKEY: keys.updates.publicKey,
    APT_KEY_FINGERPRINT: keys.apt.fingerprint,
    PACKAGE_MAINTAINER: 'Veltrano Tests <tests@example.com>',
    EXTRA_CA_FILE: resolve(BUILD_DIR, 'test-certs', 'ca.pem'),
  };
}

export interface ReleaseRun {
  status: number;
  output: string; // standard error and output together
}

// Runs the release command with exactly these settings in the environment.
export function runRelease(args: string[], settings: Record<string, string>): ReleaseRun {
  const environment: Record<string, string> = {
    PATH: process.env.PATH ?? '/usr/bin:/bin',
    HOME: process.env.HOME ?? '/tmp',
  };
  if (process.env.VELTRANO_BUILD_JOBS) environment.VELTRANO_BUILD_JOBS = process.env.VELTRANO_BUILD_JOBS;
  try {
    const output = execFileSync('bash', ['-c', `"${RELEASE_SCRIPT}" "$@" 2>&1`, 'release', ...args], {
      cwd: REPO_ROOT,
      env: { ...environment, ...settings },
      maxBuffer: 64 * 1024 * 1024,
    }).toString();
    return { status: 0, output };
  } catch (error) {
    const failed = error as { status: number; stdout: Buffer };
    return { status: failed.status, output: failed.stdout?.toString() ?? '' };
  }
}

// The Exec key's command of a desktop entry, unquoted as the entry
// specification reads it (no field codes are used).
export function execCommand(desktopEntry: string): string {
  const line = /^Exec=(.*)$/m.exec(desktopEntry)?.[1];
  if (!line) throw new Error('the desktop entry has no Exec key');
  const value = line.replaceAll('\\\\', '\\');
  const quoted = /^"((?:[^"\\]|\\.)*)"$/.exec(value);
  return quoted ? quoted[1].replace(/\\(.)/g, '$1') : value.split(' ')[0];
}

export function desktopEntryValue(desktopEntry: string, key: string): string | undefined {
  return new RegExp(`^${key}=(.*)$`, 'm').exec(desktopEntry)?.[1];
}
