import { execFileSync } from 'node:child_process';
import {
  cpSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CONFIGURED_VERSION, nextPatch } from '../support/app-version';
import { DesktopApp, page } from '../support/desktop-app';
import { BUILD_DIR, REPO_ROOT } from '../support/paths';
import {
  archiveName,
  debName,
  desktopEntryValue,
  execCommand,
  makeAptSigningKey,
  makeReleaseKeys,
  makeSigningKey,
  RELEASE_BUILD_DIR,
  runRelease,
  signingArguments,
  standinReleaseSettings,
} from '../support/release-command';
import { AptRoot, signRepositoryWith } from '../support/apt-root';
import { startStandin, type Standin } from '../support/standin';
import { goTo, seedUserWithKevra, signIn } from '../support/sign-in';

const ID = 'ai.tirvo.veltrano';
const NEXT_VERSION = nextPatch(CONFIGURED_VERSION);
const NOT_INSTALLABLE =
  "This copy of Veltrano can't update itself where it is installed. If it was installed for all users, update it with your system's package manager.";

const run = (command: string, args: string[], env: Record<string, string> = {}) =>
  execFileSync(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] }).toString();
const post = (cmd: string) =>
  `return await window.webkit.messageHandlers.veltrano.postMessage({ cmd: ${JSON.stringify(cmd)}, args: {} });`;
const cardText = `(document.querySelector('section[aria-label="Updates"]')?.innerText ?? '')`;
const cardSays = (text: string) => `return ${cardText}.includes(${JSON.stringify(text)});`;

// A build folder as a release leaves it, holding a program (a copy of
// /bin/true) that reports `version` where the built program does.
function fakeBuild(dir: string, version: string) {
  const native = join(dir, 'native');
  mkdirSync(native, { recursive: true });
  writeFileSync(join(dir, 'version'), `${version}\0`);
  run('objcopy', ['--add-section', `.veltrano_version=${join(dir, 'version')}`, '/bin/true', join(native, 'veltrano')]);
  run('cp', ['/bin/true', join(native, 'veltrano_late_libraries')]);
}

// Every file and link under `dir`, relative to it.
function filesUnder(dir: string): string[] {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => !entry.isDirectory())
    .map((entry) => relative(dir, join(entry.parentPath, entry.name)))
    .sort();
}

describe('the release command refuses a release it cannot stand behind', () => {
  const work = mkdtempSync(join(tmpdir(), 'veltrano-refusals-'));
  const keys = makeReleaseKeys(join(work, 'keys'));
  const settings = standinReleaseSettings(keys);
  const { EXTRA_CA_FILE, ...withoutTestCa } = settings;
  const remote = {
    ...withoutTestCa,
    ACCOUNT_SERVICE_URL: 'https://accounts.example.com',
    KEVRA_API_HOST: 'api.kevra.example',
    AI_API_HOST: 'ai.example.com',
    UPDATE_ENDPOINT_HOST: 'updates.example.com',
  };
  const signed = signingArguments(keys);
  const otherKey = makeSigningKey(join(work, 'other-keys'));
  const otherAptKey = makeAptSigningKey(join(work, 'other-apt-key'));
  // A build folder where a release may build: inside the repository, ignored by git.
  const inTree = join(BUILD_DIR, 'release-refusals');
  afterAll(() => {
    rmSync(work, { recursive: true, force: true });
    rmSync(inTree, { recursive: true, force: true });
  });

  it.each<{
    name: string;
    settings: Record<string, string>;
    args: string[];
    says: string;
    built?: string;
    buildDir?: string;
  }>([
    {
      name: 'a missing setting',
      settings: { ...settings, APP_UUID: '' },
      args: [...signed, '--test-release'],
      says: 'the setting APP_UUID is missing',
    },
    // This machine in every spelling the URL parser and getaddrinfo accept,
    // in a host setting and in a URL.
    ...[
      ['AI_API_HOST', '127.0.0.1:18331'],
      ['KEVRA_API_HOST', 'localhost.'],
      ['UPDATE_ENDPOINT_HOST', '[0:0::1]:18332'],
      ['AI_API_HOST', '[::ffff:7f00:1]'],
      ['KEVRA_API_HOST', '2130706433'],
      ['UPDATE_ENDPOINT_HOST', '0x7f000001:18332'],
      ['AI_API_HOST', '[::]'],
      ['KEVRA_API_HOST', '0'],
      ['UPDATE_ENDPOINT_HOST', 'ip6-localhost'],
      ['AI_API_HOST', 'localhost.localdomain'],
      ['KEVRA_API_HOST', '[fe80::1]'],
      ['UPDATE_ENDPOINT_HOST', '169.254.169.254'],
      ['ACCOUNT_SERVICE_URL', 'http://LOCALHOST:18321'],
      ['ACCOUNT_SERVICE_URL', 'https://127.1/'],
      ['TERMS_URL', 'https://app.localhost/terms'],
    ].map(([setting, value]) => ({
      name: `${value} as ${setting}`,
      settings: { ...remote, [setting]: value },
      args: signed,
      says: `the setting ${setting} points at this machine (${value}`,
    })),
    {
      name: 'the test CA in a release',
      settings: { ...remote, EXTRA_CA_FILE },
      args: signed,
      says: 'the setting EXTRA_CA_FILE names a test certificate authority',
    },
    {
      name: 'another version in a release',
      settings: remote,
      args: [...signed, '--version', '9.9.9'],
      says: '--version is for test releases',
    },
    {
      name: 'no signing key',
      settings,
      args: ['--test-release', '--apt-signing-key', keys.apt.secretKey],
      says: 'no signing key',
    },
    {
      name: 'a signing key kept in the repository',
      settings,
      args: [
        '--test-release',
        '--signing-key',
        join(REPO_ROOT, 'package.json'),
        '--apt-signing-key',
        keys.apt.secretKey,
      ],
      says: 'the signing key must not be kept in the repository',
    },
    {
      name: 'no apt signing key',
      settings,
      args: ['--test-release', '--signing-key', keys.updates.secretKey],
      says: 'no apt signing key',
    },
    {
      name: 'an apt signing key other than APT_KEY_FINGERPRINT',
      settings: { ...settings, APT_KEY_FINGERPRINT: otherAptKey.fingerprint },
      args: [...signed, '--test-release'],
      says: `the apt signing key does not hold the secret key of APT_KEY_FINGERPRINT (${otherAptKey.fingerprint})`,
    },
    {
      name: 'a signing key whose signatures UPDATER_PUBKEY does not verify',
      settings: { ...settings, UPDATER_PUBKEY: otherKey.publicKey },
      args: [...signed, '--test-release'],
      says: 'the signing key does not match UPDATER_PUBKEY',
    },
    {
      name: 'a repack of a program built as another version',
      settings,
      args: [...signed, '--test-release', '--repack'],
      built: '9.9.9',
      says: `the program in ${join(inTree, 'native')} is version 9.9.9, not ${CONFIGURED_VERSION}`,
    },
    ...[
      ['outside the repository', join(work, 'build')],
      ['in the sources', join(REPO_ROOT, 'native', 'release')],
      ['the repository itself', REPO_ROOT],
    ].map(([where, buildDir]) => ({
      name: `a build folder ${where}`,
      settings,
      args: [...signed, '--test-release'],
      buildDir,
      says: `the build folder ${buildDir} is not a folder inside the repository that git ignores`,
    })),
  ])('refuses $name, naming it, before building anything', ({ settings: given, args, says, built, buildDir }) => {
    const build = buildDir ?? inTree;
    if (!buildDir) rmSync(build, { recursive: true, force: true });
    if (built) fakeBuild(build, built);
    const existed = existsSync(build);
    const before = buildDir ? [] : filesUnder(build);
    const result = runRelease([...args, '--out', join(work, 'out'), '--build-dir', build], given);
    expect(result.status).not.toBe(0);
    expect(result.output).toContain(`release: ${says}`);
    expect(filesUnder(join(work, 'out'))).toEqual([]);
    if (!buildDir) expect(filesUnder(build)).toEqual(before);
    else expect(existsSync(build)).toBe(existed);
  });
});

// The road of a release as its users meet it: the release command builds a
// test release against the stand-in; install.sh puts it into a home of its
// own; the launcher and the metainfo pass Debian's checkers; the program
// starts by the launcher's Exec line, signs in and shows the dashboard; the
// next version, published to the feed with the same command, is installed
// from the Updates card, and the restarted program runs it from the
// installed folder; uninstall.sh leaves only the user's data. The Debian
// package is inspected, never installed. The test releases ship the window
// harness as their program, so that the test can drive the window.
describe('a release installed for one user, updated in place and removed', () => {
  const work = mkdtempSync(join(tmpdir(), 'veltrano-release-'));
  const feed = join(work, 'feed');
  const home = join(work, 'home');
  const installed = join(home, '.local/opt/veltrano');
  const launcherFile = join(home, '.local/share/applications', `${ID}.desktop`);
  const metainfoFile = join(home, '.local/share/metainfo', `${ID}.metainfo.xml`);
  const email = `release.${Date.now()}@example.com`;
  const keys = makeReleaseKeys(join(work, 'keys'));
  const settings = standinReleaseSettings(keys);
  // The apt repository as the first release left it, before the next was published.
  const firstRepository = join(work, 'apt-first');
  let standin: Standin;
  let app: DesktopApp | undefined;

  const release = (extra: string[], out = feed) => {
    const result = runRelease(
      [
        '--test-release',
        '--test-driver',
        ...signingArguments(keys),
        '--build-dir',
        RELEASE_BUILD_DIR,
        '--out',
        out,
        ...extra,
      ],
      settings,
    );
    if (result.status !== 0) throw new Error(`the release command failed:\n${result.output.slice(-4000)}`);
  };
  const unpack = (version: string) => {
    const into = join(work, `unpacked-${version}`);
    mkdirSync(into, { recursive: true });
    run('tar', ['-xzf', join(feed, archiveName(version)), '-C', into]);
    return join(into, `veltrano-${version}-linux-x86_64`);
  };
  const reportedVersion = async () => (await app!.run<{ value: string }>(post('plugin:app|version'))).value;
  const runningProgram = () => readlinkSync(`/proc/${app!.pid}/exe`);
  async function shot(name: string) {
    await app!.run(
      `document.querySelector('section[aria-label="Updates"]')?.scrollIntoView({ block: 'center' }); return true;`,
    );
    await app!.screenshot(name);
  }

  beforeAll(async () => {
    mkdirSync(home);
    writeFileSync(join(work, 'notes.txt'), 'Installed from the release command');
    release(['--notes', join(work, 'notes.txt')]);
    cpSync(join(feed, 'apt'), firstRepository, { recursive: true });
    standin = await startStandin({ updatesDir: feed });
    await seedUserWithKevra(standin, email);
  }, 20 * 60_000);
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  it('packs one folder with sorted, dated entries owned by nobody, signed for its product and version', () => {
    const archive = join(feed, archiveName(CONFIGURED_VERSION));
    const listing = run('tar', ['--numeric-owner', '--full-time', '-tvzf', archive]).trim().split('\n');
    const folder = `veltrano-${CONFIGURED_VERSION}-linux-x86_64/`;
    const names = listing.map((line) => line.split(/\s+/).slice(5).join(' '));
    expect(names.every((name) => name.startsWith(folder))).toBe(true);
    expect(names).toEqual([...names].sort());
    expect(listing.every((line) => line.split(/\s+/)[1] === '0/0')).toBe(true);
    const commitTime = Number(run('git', ['-C', REPO_ROOT, 'log', '-1', '--format=%ct']).trim());
    const dated = new Set(listing.map((line) => line.split(/\s+/).slice(3, 5).join(' ')));
    expect([...dated]).toEqual([new Date(commitTime * 1000).toISOString().replace('T', ' ').replace('.000Z', '')]);
    const files = names.map((name) => name.slice(folder.length)).filter((name) => name && !name.endsWith('/'));
    expect(files).toEqual(
      expect.arrayContaining([
        'veltrano',
        `${ID}.desktop`,
        `${ID}.metainfo.xml`,
        'install.sh',
        'uninstall.sh',
        '.veltrano-bundle',
        ...[16, 32, 48, 64, 128, 256, 512].map((size) => `icons/hicolor/${size}x${size}/apps/${ID}.png`),
        `icons/hicolor/scalable/apps/${ID}.svg`,
      ]),
    );

    const signature = readFileSync(`${archive}.minisig`, 'utf8');
    expect(signature).toContain(`trusted comment: product:veltrano version:${CONFIGURED_VERSION}\n`);
    writeFileSync(join(work, 'trusted.pub'), Buffer.from(keys.updates.publicKey, 'base64'));
    expect(() => run('minisign', ['-Vq', '-p', join(work, 'trusted.pub'), '-m', archive])).not.toThrow();
    const entry = JSON.parse(readFileSync(`${archive}.json`, 'utf8'));
    expect(entry).toEqual({
      version: CONFIGURED_VERSION,
      notes: 'Installed from the release command',
      pub_date: new Date(commitTime * 1000).toISOString().replace('.000Z', 'Z'),
      url: `https://${settings.UPDATE_ENDPOINT_HOST}/download/${archiveName(CONFIGURED_VERSION)}`,
      signature: Buffer.from(signature).toString('base64'),
    });
  });

  it('the Debian package installs to /usr/lib with Depends from its libraries, a manual page, and passes lintian', () => {
    const deb = join(feed, debName(CONFIGURED_VERSION));
    const info = run('dpkg-deb', ['--info', deb]);
    expect(info).toContain(' Package: veltrano\n');
    expect(info).toContain(` Version: ${CONFIGURED_VERSION}\n`);
    expect(info).toMatch(/ Depends: .*libc6 \(>= [\d.]+\).*libwebkit2gtk-4\.1-0 \(>= [\d.]+\)/);
    // The libraries the program opens on first use, not at exec, are required all the same.
    for (const late of ['libcurl4', 'libsodium23', 'libarchive13', 'libssl3']) {
      expect(info).toMatch(new RegExp(` Depends: .*\\b${late} \\(>= [\\d.]+\\)`));
    }
    const contents = run('dpkg-deb', ['--contents', deb]);
    for (const path of [
      './usr/lib/veltrano/veltrano',
      './usr/share/man/man1/veltrano.1.gz',
      `./usr/share/applications/${ID}.desktop`,
      `./usr/share/metainfo/${ID}.metainfo.xml`,
      `./usr/share/icons/hicolor/256x256/apps/${ID}.png`,
      `./usr/share/icons/hicolor/scalable/apps/${ID}.svg`,
      './usr/share/doc/veltrano/copyright',
    ]) {
      expect(contents).toMatch(new RegExp(`^-\\S+ root/root .* ${path.replaceAll('.', '\\.')}$`, 'm'));
    }
    expect(contents).toMatch(/ \.\/usr\/bin\/veltrano -> \.\.\/lib\/veltrano\/veltrano$/m);
    // Nothing in /opt: dpkg would try to remove the folder with the package.
    expect(contents).not.toContain(' ./opt/');
    // The package manager owns its copy: it carries no release marker, so it never replaces itself.
    expect(contents).not.toContain('.veltrano-bundle');
    // No error and no warning that the package's overrides do not explain; with
    // the informational tags, where the hardening ones are, no hardening tag.
    const lintian = execFileSync('sh', [
      '-c',
      `lintian --display-info --no-tag-display-limit "${deb}" 2>&1; echo "exit $?"`,
    ]).toString();
    expect(lintian.split('\n').filter((line) => /^[EW]: /.test(line))).toEqual([]);
    expect(lintian.split('\n').filter((line) => line.includes(' hardening-'))).toEqual([]);
    expect(lintian).toContain('exit 0');
  }, 180_000);

  it("install.sh puts it in ~/.local for this user, with a launcher and metainfo that Debian's checkers accept", () => {
    const bundle = unpack(CONFIGURED_VERSION);
    // The libraries the program opens on first use are not linked, so ldd misses them: install.sh checks them by name.
    expect(run('readelf', ['-d', join(bundle, 'veltrano')])).not.toMatch(/libcurl|libsodium|libarchive|libcrypto/);
    const required = readFileSync(join(bundle, 'required-packages.txt'), 'utf8');
    for (const late of [
      'libcurl.so.4 libcurl4',
      'libsodium.so.23 libsodium23',
      'libarchive.so.13 libarchive13',
      'libcrypto.so.3 libssl3',
    ]) {
      expect(required).toContain(`\n${late} late\n`);
    }
    const started = Date.now();
    const said = run(join(bundle, 'install.sh'), [], { HOME: home });
    console.log(`install.sh took ${Date.now() - started} ms`);
    expect(said).toContain(`Veltrano ${CONFIGURED_VERSION} is installed in ${installed}.`);
    expect(filesUnder(installed)).toEqual(filesUnder(bundle));
    expect(readlinkSync(join(home, '.local/bin/veltrano'))).toBe(join(installed, 'veltrano'));
    expect(filesUnder(join(home, '.local/share/icons'))).toEqual([
      ...['128x128', '16x16', '256x256', '32x32', '48x48', '512x512', '64x64'].map(
        (size) => `hicolor/${size}/apps/${ID}.png`,
      ),
      `hicolor/scalable/apps/${ID}.svg`,
    ]);

    const launcher = readFileSync(launcherFile, 'utf8');
    expect(run('desktop-file-validate', [launcherFile])).toBe('');
    expect(run('appstreamcli', ['validate', '--no-net', join(installed, `${ID}.metainfo.xml`)])).toContain(
      'Validation was successful',
    );
    expect(readFileSync(metainfoFile, 'utf8')).toContain(`<release version="${CONFIGURED_VERSION}"`);
    expect(execCommand(launcher)).toBe(join(installed, 'veltrano'));
    expect(desktopEntryValue(launcher, 'Icon')).toBe(ID);
    expect(desktopEntryValue(launcher, 'Categories')).toBe('Office;Finance;');
  });

  it("starts by the launcher's Exec line, as the window class the launcher names, signs in and shows the dashboard", async () => {
    const launcher = readFileSync(launcherFile, 'utf8');
    app = await DesktopApp.start({ executable: execCommand(launcher), home });
    await signIn(app, standin, email);
    // A new user's dashboard: no lenses yet, and the hint to add some.
    await app.waitFor(
      `return location.pathname === '/dashboard/' && document.body.textContent.includes('to add lenses')`,
      30_000,
    );
    await app.screenshot('release-installed-dashboard');
    expect(runningProgram()).toBe(join(installed, 'veltrano'));
    expect(await reportedVersion()).toBe(CONFIGURED_VERSION);
    const windowClass = app.x11('xprop', ['-id', app.windowIds()[0], 'WM_CLASS']);
    const startupClass = desktopEntryValue(launcher, 'StartupWMClass');
    expect(windowClass).toBe(`WM_CLASS(STRING) = "${startupClass}", "${startupClass}"\n`);
  }, 90_000);

  it(
    'publishes the next version with the release command and updates to it from the Updates card',
    async () => {
      release(['--version', NEXT_VERSION]);
      // Started the way a terminal user starts it: `veltrano` through the ~/.local/bin link.
      await app!.quit();
      app = await DesktopApp.start({
        executable: 'veltrano',
        home,
        env: { PATH: `${join(home, '.local/bin')}:${process.env.PATH}` },
      });
      await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
      await goTo(app, '/settings/', 'Manage your account');
      await app.waitFor(page.clickButton('Check for Updates'));
      await app.waitFor(cardSays(`New Version Available\n${NEXT_VERSION}`));
      expect(await app.run<string>(`return ${cardText}`)).toContain('Install Update & Restart');
      await shot('release-update-available');
      await app.waitFor(page.clickButton('Install Update & Restart'));

      await app.waitForStarts(2);
      await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
      expect(await reportedVersion()).toBe(NEXT_VERSION);
      expect(runningProgram()).toBe(join(installed, 'veltrano'));
      const next = unpack(NEXT_VERSION);
      expect(filesUnder(installed)).toEqual(filesUnder(next));
      expect(readFileSync(join(installed, 'veltrano')).equals(readFileSync(join(next, 'veltrano')))).toBe(true);
      expect(readdirSync(join(home, '.local/opt'))).toEqual(['veltrano']);
      // What the installed copy keeps outside its folder follows the update.
      expect(readFileSync(metainfoFile, 'utf8')).toContain(`<release version="${NEXT_VERSION}"`);
      expect(execCommand(readFileSync(launcherFile, 'utf8'))).toBe(join(installed, 'veltrano'));
      await goTo(app, '/settings/', 'Manage your account');
      await app.waitFor(cardSays(`Current Version\n${NEXT_VERSION}`));
      await shot('release-updated');
    },
    10 * 60_000,
  );

  it('apt installs the release from its signed repository, upgrades it to the next one and removes it all', () => {
    const depends = run('dpkg-deb', ['-f', join(feed, debName(CONFIGURED_VERSION)), 'Depends']);
    const machine = new AptRoot(
      join(work, 'apt-machine'),
      depends.split(/[,|]/).map((dependency) => dependency.trim().split(/\s/)[0]),
    );
    const served = join(work, 'apt-served');
    const publish = (repository: string) => {
      rmSync(served, { recursive: true, force: true });
      cpSync(repository, served, { recursive: true });
    };
    const apt = (...args: string[]) => {
      const result = machine.apt(...args);
      expect(result.status, result.output).toBe(0);
      expect(result.output).not.toMatch(/^[EW]: /m);
    };
    publish(firstRepository);
    // The key as a user takes it, from the repository, is the release's.
    const trusted = join(work, 'veltrano.gpg');
    cpSync(join(served, 'veltrano.gpg'), trusted);
    expect(run('gpg', ['--show-keys', '--with-colons', trusted])).toContain(`:${keys.apt.fingerprint}:`);
    machine.useRepository(`file:${served}`, 'stable', 'main', trusted);

    apt('update');
    apt('install', 'veltrano');
    expect(machine.installedVersion('veltrano')).toBe(CONFIGURED_VERSION);
    expect(readlinkSync(join(machine.root, 'usr/bin/veltrano'))).toBe('../lib/veltrano/veltrano');

    publish(join(feed, 'apt'));
    apt('update');
    apt('upgrade');
    expect(machine.installedVersion('veltrano')).toBe(NEXT_VERSION);

    apt('remove', 'veltrano');
    expect(machine.installedVersion('veltrano')).toBeUndefined();
    expect(readdirSync(machine.root)).toEqual(['var']);
  });

  it('apt refuses the repository once signed by a key other than the one it trusts', () => {
    const forged = join(work, 'apt-forged');
    cpSync(join(feed, 'apt'), forged, { recursive: true });
    signRepositoryWith(makeAptSigningKey(join(work, 'forger')).secretKey, join(forged, 'dists/stable'));
    const machine = new AptRoot(join(work, 'apt-forged-machine'), []);
    machine.useRepository(`file:${forged}`, 'stable', 'main', join(feed, 'apt', 'veltrano.gpg'));
    const update = machine.apt('update');
    expect(update.status).not.toBe(0);
    expect(update.output).toContain('NO_PUBKEY');
    expect(update.output).toMatch(/^E: The repository .* is not signed\.$/m);
    expect(machine.apt('install', 'veltrano').status).not.toBe(0);
  });

  it('packs the same build again to the same bytes', () => {
    const again = join(work, 'again');
    release(['--version', NEXT_VERSION, '--repack'], again);
    for (const file of [
      archiveName(NEXT_VERSION),
      `${archiveName(NEXT_VERSION)}.minisig`,
      `${archiveName(NEXT_VERSION)}.json`,
      debName(NEXT_VERSION),
    ]) {
      expect(readFileSync(join(again, file)).equals(readFileSync(join(feed, file))), file).toBe(true);
    }
  }, 120_000);

  it("uninstall.sh removes what install.sh made and keeps only the user's data", async () => {
    await app!.quit();
    app = undefined;
    // The application's own folders; and the cache of the desktop's settings
    // database, which the settings backend keeps in any home where it was
    // read (the web view's networking reads the desktop's proxy settings).
    const desktopSettings = '.cache/dconf/user';
    const notOurs = (files: string[]) => files.filter((file) => file !== desktopSettings);
    const data = ['.local/share', '.config', '.cache'].map((base) => join(base, ID));
    const said = run(join(installed, 'uninstall.sh'), [], { HOME: home });
    expect(said).toContain('Veltrano is removed.');
    const left = filesUnder(home);
    expect(left.length).toBeGreaterThan(0);
    expect(notOurs(left).filter((file) => !data.some((folder) => file.startsWith(`${folder}/`)))).toEqual([]);
    expect(left).toContain(`.local/share/${ID}/stores/.settings.dat`);

    // The bundle's own copy removes the data too, when asked.
    run(join(unpack(CONFIGURED_VERSION), 'uninstall.sh'), ['--remove-data'], { HOME: home });
    expect(notOurs(filesUnder(home))).toEqual([]);
  });

  it("the Debian package's copy finds the update but leaves it to the package manager", async () => {
    const root = join(work, 'deb-root');
    run('dpkg-deb', ['-x', join(feed, debName(CONFIGURED_VERSION)), root]);
    const downloadsBefore = await standin.requests('/download/');
    mkdirSync(join(work, 'deb-home'));
    const system = await DesktopApp.start({
      executable: join(root, 'usr/lib/veltrano/veltrano'),
      home: join(work, 'deb-home'),
    });
    try {
      await signIn(system, standin, email);
      await goTo(system, '/settings/', 'Manage your account');
      await system.waitFor(page.clickButton('Check for Updates'));
      await system.waitFor(cardSays(`New Version Available\n${NEXT_VERSION}`));
      await system.waitFor(cardSays(NOT_INSTALLABLE));
      expect(await system.run<string>(`return ${cardText}`)).not.toContain('Install Update & Restart');
      await system.run(
        `document.querySelector('section[aria-label="Updates"]')?.scrollIntoView({ block: 'center' }); return true;`,
      );
      await system.screenshot('release-system-wide-update');
      expect(await standin.requests('/download/')).toHaveLength(downloadsBefore.length);
      expect(filesUnder(join(root, 'usr/lib/veltrano'))).toEqual(['veltrano']);
    } finally {
      await system.quit();
    }
  }, 90_000);
});
