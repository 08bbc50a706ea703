import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { CONFIGURED_VERSION, nextPatch, previousVersion } from './app-version';
import { BUILD_DIR, REPO_ROOT, WINDOW_HARNESS } from './paths';

export const INSTALLED_VERSION = CONFIGURED_VERSION;
export const NEXT_VERSION = nextPatch(INSTALLED_VERSION);
export const OLDER_VERSION = previousVersion(INSTALLED_VERSION);
export const RELEASE_NOTES = 'Faster lenses\nA clearer update card\n\n- fixes for the globe';
// The feed dates a release by its archive's modification time.
export const RELEASE_DATE = new Date('2026-03-14T10:00:00Z');

const SIGN_SCRIPT = resolve(REPO_ROOT, 'standin/scripts/sign-update.sh');
const TRUSTED_KEYS = resolve(BUILD_DIR, 'keys');
const NATIVE_BUILD = resolve(BUILD_DIR, 'native');
const GENERATED_CONFIG = resolve(NATIVE_BUILD, 'generated', 'app_config_generated.cpp');

function cmakeCacheValue(name: string): string {
  const cache = readFileSync(resolve(BUILD_DIR, 'CMakeCache.txt'), 'utf8');
  return new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm').exec(cache)?.[1] ?? '';
}

// The same application with a higher version: the configuration generator
// run again on copies of the configuration files with the version raised,
// that one file compiled with the build's own flags, and the window harness
// linked again with it in place of the build's. About ten seconds, against
// minutes for a second build tree.
function buildNextVersion(workDir: string): string {
  mkdirSync(workDir, { recursive: true });
  const configFiles = ['app.json', 'package.json'].map((name) => {
    const config = JSON.parse(readFileSync(resolve(REPO_ROOT, 'native/config', name), 'utf8'));
    if (config.version !== INSTALLED_VERSION) throw new Error(`native/config/${name} is not at ${INSTALLED_VERSION}`);
    config.version = NEXT_VERSION;
    writeFileSync(join(workDir, name), JSON.stringify(config, null, 2));
    return join(workDir, name);
  });
  const generated = join(workDir, 'app_config_generated.cpp');
  const pubkey =
    cmakeCacheValue('UPDATER_PUBKEY') || readFileSync(join(TRUSTED_KEYS, 'updater.pub')).toString('base64');
  execFileSync(join(NATIVE_BUILD, 'gen_context'), [
    ...configFiles,
    resolve(REPO_ROOT, 'native/icons/32x32.png'),
    generated,
    `UPDATE_ENDPOINT_HOST=${cmakeCacheValue('UPDATE_ENDPOINT_HOST')}`,
    `UPDATER_PUBKEY=${pubkey}`,
  ]);
  // Nothing but the version may differ from what the build compiled.
  const expected = readFileSync(GENERATED_CONFIG, 'utf8').replaceAll(`"${INSTALLED_VERSION}"`, `"${NEXT_VERSION}"`);
  if (readFileSync(generated, 'utf8') !== expected)
    throw new Error('the regenerated configuration differs beyond its version');

  const commands: { file: string; command: string; directory: string }[] = JSON.parse(
    readFileSync(resolve(BUILD_DIR, 'compile_commands.json'), 'utf8'),
  );
  const compile = commands.find((entry) => entry.file === GENERATED_CONFIG)!;
  const object = join(workDir, 'app_config_generated.o');
  const compileCommand = compile.command.replace(/ -o \S+/, ` -o ${object}`).replace(/ -c \S+/, ` -c ${generated}`);
  execFileSync('sh', ['-c', compileCommand], { cwd: compile.directory });

  // An object named before the libraries wins over the archive's member.
  const harnessDir = resolve(NATIVE_BUILD, 'tests');
  const link = readFileSync(join(harnessDir, 'CMakeFiles/veltrano_window_harness.dir/link.txt'), 'utf8').trim();
  const executable = join(workDir, basename(WINDOW_HARNESS));
  const linkCommand = link
    .replace(` -o ${basename(WINDOW_HARNESS)} `, ` -o ${executable} `)
    .replace('window_harness_main.cpp.o ', `window_harness_main.cpp.o ${object} `);
  execFileSync('sh', ['-c', linkCommand], { cwd: harnessDir });
  return executable;
}

// What a release bundle carries so that an update may replace its folder:
// the application's identifier, then each file it ships.
function markAsReleaseBundle(dir: string, executable: string): void {
  const { identifier } = JSON.parse(readFileSync(resolve(REPO_ROOT, 'native/config/app.json'), 'utf8'));
  writeFileSync(join(dir, '.veltrano-bundle'), `${identifier}\n${executable}\n`);
}

function sign(feedDir: string, keyDir: string, archive: string): string {
  const output = execFileSync(SIGN_SCRIPT, [feedDir, NEXT_VERSION, archive], {
    env: { ...process.env, MINISIGN_KEY_DIR: keyDir },
  }).toString();
  return /^pubkey (\S+)$/m.exec(output)![1];
}

// An installed copy of the application (the window harness) and an update
// feed folder that offers the next version of it, signed with the key the
// build trusts. The release is the build at the next version without its
// debug sections, packed as the installer expects: one top-level directory
// holding the executable and the release bundle's marker.
export class UpdateRelease {
  readonly root = mkdtempSync(join(tmpdir(), 'veltrano-update-'));
  readonly installDir = join(this.root, 'Veltrano');
  readonly installedExecutable = join(this.installDir, basename(WINDOW_HARNESS));
  readonly feedDir = join(this.root, 'feed');
  readonly home = join(this.root, 'home');
  readonly feedArchive = join(this.feedDir, `veltrano-${NEXT_VERSION}.tar.gz`);
  readonly releaseExecutable: Buffer;
  readonly installedBytes: Buffer;
  private readonly goodArchive: Buffer;
  private readonly goodSignature: Buffer;
  private readonly otherSignature: Buffer;
  private readonly olderSignature: Buffer;
  readonly signingKey: string;

  constructor() {
    mkdirSync(this.installDir);
    mkdirSync(this.home);
    copyFileSync(WINDOW_HARNESS, this.installedExecutable);
    markAsReleaseBundle(this.installDir, basename(WINDOW_HARNESS));
    this.installedBytes = readFileSync(this.installedExecutable);

    const staging = join(this.root, 'release', 'Veltrano');
    mkdirSync(staging, { recursive: true });
    const built = buildNextVersion(join(this.root, 'build'));
    execFileSync('strip', ['--strip-debug', '-o', join(staging, basename(WINDOW_HARNESS)), built]);
    this.releaseExecutable = readFileSync(join(staging, basename(WINDOW_HARNESS)));
    markAsReleaseBundle(staging, basename(WINDOW_HARNESS));
    const archive = join(this.root, 'release.tar.gz');
    execFileSync('tar', ['-czf', archive, '-C', join(this.root, 'release'), 'Veltrano']);

    // The stand-in's script names the pair update.*; the build's is updater.*.
    const trusted = join(this.root, 'trusted-keys');
    mkdirSync(trusted);
    copyFileSync(join(TRUSTED_KEYS, 'updater.key'), join(trusted, 'update.key'));
    copyFileSync(join(TRUSTED_KEYS, 'updater.pub'), join(trusted, 'update.pub'));
    mkdirSync(this.feedDir);
    writeFileSync(`${this.feedArchive}.notes`, RELEASE_NOTES);
    this.signingKey = sign(this.feedDir, trusted, archive);

    // The same archive signed by a key of nobody the build knows.
    const elsewhere = join(this.root, 'other-feed');
    sign(elsewhere, join(this.root, 'other-keys'), archive);
    this.otherSignature = readFileSync(join(elsewhere, basename(this.feedArchive) + '.minisig'));
    // The same archive signed by the trusted key for an older version.
    const older = join(this.root, 'older.minisig');
    execFileSync('minisign', [
      '-S',
      '-s',
      join(trusted, 'update.key'),
      '-m',
      archive,
      '-x',
      older,
      '-t',
      `product:veltrano version:${OLDER_VERSION}`,
    ]);
    this.olderSignature = readFileSync(older);
    this.goodArchive = readFileSync(this.feedArchive);
    this.goodSignature = readFileSync(`${this.feedArchive}.minisig`);
    this.restore();
  }

  // The verification key compiled into the build under test.
  trustedKey(): string {
    return readFileSync(join(TRUSTED_KEYS, 'updater.pub')).toString('base64');
  }

  // Bytes changed after signing.
  tamperArchive(): void {
    const bytes = Buffer.from(this.goodArchive);
    const middle = Math.floor(bytes.length / 2);
    for (let i = 0; i < 16; i++) bytes[middle + i] ^= 0xff;
    this.writeArchive(bytes, this.goodSignature);
  }

  signWithOtherKey(): void {
    this.writeArchive(this.goodArchive, this.otherSignature);
  }

  // Validly signed, but for an older version than the feed offers.
  signForOlderVersion(): void {
    this.writeArchive(this.goodArchive, this.olderSignature);
  }

  restore(): void {
    this.writeArchive(this.goodArchive, this.goodSignature);
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }

  private writeArchive(archive: Buffer, signature: Buffer): void {
    writeFileSync(this.feedArchive, archive);
    writeFileSync(`${this.feedArchive}.minisig`, signature);
    utimesSync(this.feedArchive, RELEASE_DATE, RELEASE_DATE);
  }
}
