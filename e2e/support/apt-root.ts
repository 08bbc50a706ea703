import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// apt and dpkg working on a root folder of their own, as on a machine that
// has only one repository configured: the machine's own sources, keys,
// package lists, cache, hooks and installed packages are neither read nor
// changed. dpkg installs below `root` (--root); its database there holds,
// as installed, the machine's own versions of the packages `dependencies`
// names, so that apt finds what the package depends on without installing
// anything else. The machine's apt configuration is not read at all
// (Dir::Etc::main and Dir::Etc::parts point into this folder), so none of
// its hooks runs.
export class AptRoot {
  readonly root: string;
  private readonly state: string;
  private readonly config: string;

  constructor(dir: string, dependencies: string[]) {
    this.root = join(dir, 'root');
    this.state = join(dir, 'apt');
    const dpkg = join(this.root, 'var/lib/dpkg');
    for (const folder of ['info', 'updates', 'triggers']) mkdirSync(join(dpkg, folder), { recursive: true });
    for (const folder of [
      'lists/partial',
      'cache/archives/partial',
      'etc/apt.conf.d',
      'etc/preferences.d',
      'etc/trusted.gpg.d',
      'log',
    ]) {
      mkdirSync(join(this.state, folder), { recursive: true });
    }
    writeFileSync(join(dpkg, 'available'), '');
    const installed =
      dependencies.length === 0
        ? ''
        : execFileSync('dpkg-query', [
            '-W',
            '-f',
            'Package: ${Package}\\nStatus: install ok installed\\nMaintainer: ${Maintainer}\\n' +
              'Architecture: ${Architecture}\\nMulti-Arch: ${Multi-Arch}\\nVersion: ${Version}\\n' +
              'Description: ${binary:Summary}\\nList: ${binary:Package}\\n\\n',
            ...dependencies,
          ]).toString();
    // Each package's list of files (none here), named as dpkg names it.
    for (const [, name] of installed.matchAll(/^List: (.+)$/gm)) writeFileSync(join(dpkg, 'info', `${name}.list`), '');
    writeFileSync(join(dpkg, 'status'), installed.replace(/^Multi-Arch: \n/gm, '').replace(/^List: .*\n/gm, ''));

    this.config = join(this.state, 'apt.conf');
    const etc = join(this.state, 'etc');
    const dpkgOptions = [`--root=${this.root}`, `--log=${join(this.state, 'log/dpkg.log')}`];
    if (process.getuid?.() !== 0) dpkgOptions.push('--force-not-root');
    writeFileSync(
      this.config,
      [
        `Dir::Etc::main "${join(etc, 'apt.conf')}";`,
        `Dir::Etc::parts "${join(etc, 'apt.conf.d')}";`,
        `Dir::Etc::sourcelist "${join(etc, 'sources.list')}";`,
        'Dir::Etc::sourceparts "-";',
        `Dir::Etc::trusted "${join(etc, 'trusted.gpg')}";`,
        `Dir::Etc::trustedparts "${join(etc, 'trusted.gpg.d')}";`,
        `Dir::Etc::preferences "${join(etc, 'preferences')}";`,
        `Dir::Etc::preferencesparts "${join(etc, 'preferences.d')}";`,
        `Dir::State "${this.state}";`,
        `Dir::State::lists "${join(this.state, 'lists')}";`,
        `Dir::State::status "${join(dpkg, 'status')}";`,
        `Dir::Cache "${join(this.state, 'cache')}";`,
        `Dir::Log "${join(this.state, 'log')}";`,
        `DPkg::Options { ${dpkgOptions.map((option) => `"${option}";`).join(' ')} };`,
        // The files are this user's, in folders the sandbox user may not enter.
        'APT::Sandbox::User "root";',
        '',
      ].join('\n'),
    );
  }

  // The one source: a `deb` line as a user writes it, with the key it is signed by.
  useRepository(uri: string, suite: string, component: string, key: string) {
    writeFileSync(join(this.state, 'etc/sources.list'), `deb [signed-by=${key}] ${uri} ${suite} ${component}\n`);
  }

  apt(...args: string[]): { status: number; output: string } {
    const run = spawnSync('apt-get', ['-q', '-y', ...args], {
      env: { ...process.env, APT_CONFIG: this.config, DEBIAN_FRONTEND: 'noninteractive' },
      encoding: 'utf8',
    });
    return { status: run.status ?? -1, output: `${run.stdout}${run.stderr}` };
  }

  // The installed version of `name`, or undefined.
  installedVersion(name: string): string | undefined {
    const query = spawnSync(
      'dpkg-query',
      ['--admindir', join(this.root, 'var/lib/dpkg'), '-W', '-f', '${Status} ${Version}', name],
      {
        encoding: 'utf8',
      },
    );
    const match = /^install ok installed (\S+)$/.exec(query.stdout ?? '');
    return match?.[1];
  }
}

// Signs a repository's Release again (InRelease and Release.gpg) with the
// OpenPGP secret key in `secretKey`, as someone without the release's key would.
export function signRepositoryWith(secretKey: string, suiteDir: string) {
  const home = `${suiteDir}.gnupg`;
  mkdirSync(home, { mode: 0o700 });
  const gpg = (...args: string[]) => execFileSync('gpg', ['--batch', '--quiet', '--yes', '--homedir', home, ...args]);
  try {
    gpg('--import', secretKey);
    const release = join(suiteDir, 'Release');
    gpg('--clearsign', '-o', join(suiteDir, 'InRelease'), release);
    gpg('--armor', '--detach-sign', '-o', join(suiteDir, 'Release.gpg'), release);
  } finally {
    execFileSync('gpgconf', ['--homedir', home, '--kill', 'gpg-agent']);
    rmSync(home, { recursive: true, force: true });
  }
}
