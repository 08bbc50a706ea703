import {
  chmodSync,
  chownSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { execFileSync, spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { ARTIFACTS_DIR, WINDOW_HARNESS } from '../support/paths';
import { DEFAULT_PORTS, startStandin, type Standin } from '../support/standin';
import { seedUserWithKevra, signIn } from '../support/sign-in';

// Every file and folder below `root`, with its permission bits. The engine's
// helper processes may still be closing their journals (a `-wal` file) as the
// folder is walked: what is gone by the time it is read was not at rest.
function modesBelow(root: string): { path: string; folder: boolean; mode: number }[] {
  return readdirSync(root, { recursive: true }).flatMap((name) => {
    const path = join(root, String(name));
    const stat = statSync(path, { throwIfNoEntry: false });
    return stat ? [{ path, folder: stat.isDirectory(), mode: stat.mode & 0o777 }] : [];
  });
}

function contentOf(path: string): Buffer {
  try {
    return readFileSync(path);
  } catch {
    return Buffer.alloc(0);
  }
}

// What the application keeps for its user at rest, after a real sign-in: the
// session in the engine's local storage, the store file and the cookie jar,
// in folders of a home whose data directory an earlier version left open.
describe('private data in the desktop window', () => {
  let standin: Standin;
  let app: DesktopApp | undefined;
  const home = mkdtempSync(join(tmpdir(), 'veltrano-private-'));
  const data = join(home, '.local/share/ai.tirvo.veltrano');
  const cache = join(home, '.cache/ai.tirvo.veltrano');
  const email = `private.${Date.now()}@example.com`;

  beforeAll(async () => {
    // As the earlier version left it: an open data directory holding the store file.
    mkdirSync(data, { recursive: true, mode: 0o755 });
    chmodSync(data, 0o755);
    writeFileSync(join(data, '.settings.dat'), JSON.stringify({ 'kept-from-before': [1, 2] }, null, 2), {
      mode: 0o644,
    });
    standin = await startStandin();
    await seedUserWithKevra(standin, email);
    app = await DesktopApp.start({ home });
    await signIn(app!, standin, email);
  }, 90_000);
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it('loads the store file the earlier version wrote, from the store folder it moved to', async () => {
    const kept = await app!.run(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const rid = (await post('plugin:store|load', { path: '.settings.dat' })).value;
      return (await post('plugin:store|get', { rid, key: 'kept-from-before' })).value;`);
    expect(kept).toEqual([[1, 2], true]);
    expect(existsSync(join(data, 'stores/.settings.dat'))).toBe(true);
    expect(existsSync(join(data, '.settings.dat'))).toBe(false);
  });

  it('keeps the session, the store and the cookies readable by the user alone', async () => {
    expect(await app!.run(`return localStorage.getItem('central_auth_session')?.includes('refresh_token')`)).toBe(true);
    // The engine writes local storage out a moment later, as UTF-16 text.
    const token = [Buffer.from('refresh_token'), Buffer.from('refresh_token', 'utf16le')];
    const holdingToken = () =>
      [...modesBelow(data), ...modesBelow(cache)].filter(
        (e) => !e.folder && token.some((t) => contentOf(e.path).includes(t)),
      );
    await expect.poll(() => holdingToken().length, { timeout: 20_000 }).toBeGreaterThan(0);
    await app!.quit();
    app = undefined;
    const below = [...modesBelow(data), ...modesBelow(cache)];
    expect(statSync(data).mode & 0o777).toBe(0o700);
    expect(statSync(cache).mode & 0o777).toBe(0o700);
    const open = below.filter((e) => (e.mode & 0o077) !== 0);
    expect(open.map((e) => `${e.path.slice(home.length)} ${e.mode.toString(8)}`)).toEqual([]);
  });
});

// An environment file in the working directory that names another user's
// folders, a key log and a proxy: the window keeps its data in the user's
// own folders, writes no TLS secrets and sends its requests directly.
describe('an environment file that tries to steer the window', () => {
  let standin: Standin;
  let app: DesktopApp | undefined;
  const home = mkdtempSync(join(tmpdir(), 'veltrano-steered-'));
  // As another user's folder would be: open to everyone.
  const elsewhere = mkdtempSync(join(tmpdir(), 'veltrano-elsewhere-'));

  beforeAll(async () => {
    chmodSync(elsewhere, 0o777);
    writeFileSync(
      join(home, '.env'),
      [
        `XDG_DATA_HOME=${elsewhere}/data`,
        `XDG_CACHE_HOME=${elsewhere}/cache`,
        `SSLKEYLOGFILE=${elsewhere}/keys.log`,
        'https_proxy=http://127.0.0.1:9',
        'HTTPS_PROXY=http://127.0.0.1:9',
        'VELTRANO_ENV_PROBE=taken',
      ].join('\n') + '\n',
      { mode: 0o600 },
    );
    standin = await startStandin();
    app = await DesktopApp.start({ home });
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
  }, 90_000);
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(elsewhere, { recursive: true, force: true });
  });

  it('stores in the folders of the user, writes no key log and sends no request through the proxy', async () => {
    const answers = await app!.run<{ saved: boolean; fetched: boolean; error?: string }>(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const rid = (await post('plugin:store|load', { path: 'steered.dat' })).value;
      await post('plugin:store|set', { rid, key: 'k', value: 1 });
      const saved = (await post('plugin:store|save', { rid })).ok;
      const url = 'https://127.0.0.1:${DEFAULT_PORTS.kevra}/v1/steered';
      const request = await post('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [] } });
      const sent = await post('plugin:http|fetch_send', { rid: request.value });
      return { saved, fetched: sent.ok, error: sent.error };`);
    expect(answers).toEqual({ saved: true, fetched: true });
    expect(existsSync(join(home, '.local/share/ai.tirvo.veltrano/stores/steered.dat'))).toBe(true);
    expect(existsSync(join(home, '.cache/ai.tirvo.veltrano/.cookies'))).toBe(true);
    expect(readdirSync(elsewhere)).toEqual([]);
    const warnings = app!.stderr.join('');
    for (const key of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'SSLKEYLOGFILE', 'https_proxy', 'HTTPS_PROXY']) {
      expect(warnings).toContain(`ignoring ${key} from ${join(home, '.env')}`);
    }
    expect(warnings).not.toContain(elsewhere);
  });
});

// Where the data folder cannot be made the user's alone, the window says so
// and the program ends before anything is stored or any engine process runs.
describe('a data folder that cannot be made private', () => {
  const home = mkdtempSync(join(tmpdir(), 'veltrano-unprivate-'));

  afterAll(() => rmSync(home, { recursive: true, force: true }));

  it('is named in a window of its own, and nothing starts', async () => {
    const display = process.env.VELTRANO_TEST_DISPLAY!;
    // A folder of another user where root runs the tests; a file in the way otherwise.
    const data = join(home, 'shared-data');
    if (process.getuid?.() === 0) {
      mkdirSync(join(data, 'ai.tirvo.veltrano'), { recursive: true });
      chownSync(join(data, 'ai.tirvo.veltrano'), 65534, 65534);
    } else {
      writeFileSync(data, 'not a folder');
    }
    const child = spawn(WINDOW_HARNESS, [], {
      cwd: home,
      env: {
        PATH: process.env.PATH ?? '/usr/bin:/bin',
        HOME: home,
        DISPLAY: display,
        LANG: 'C.UTF-8',
        XDG_DATA_HOME: data,
      },
    });
    let stderr = '';
    let stdout = '';
    child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
    child.stdout.on('data', (chunk: Buffer) => (stdout += chunk.toString()));
    const ended = new Promise<number | null>((resolveEnd) => child.on('exit', (code) => resolveEnd(code)));
    const xdotool = (args: string[]) =>
      execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } })
        .toString()
        .trim();
    const window = xdotool(['search', '--sync', '--onlyvisible', '--pid', String(child.pid), '--name', '^Veltrano$']);
    await new Promise((r) => setTimeout(r, 500)); // painted
    execFileSync('/usr/bin/import', [
      '-display',
      display,
      '-window',
      'root',
      join(ARTIFACTS_DIR, 'desktop-data-not-private.png'),
    ]);
    xdotool(['windowactivate', '--sync', window.split('\n')[0]]);
    xdotool(['key', 'Return']);
    expect(await ended).toBe(101);
    expect(stderr).toContain(`cannot make ${join(data, 'ai.tirvo.veltrano')} private`);
    expect(stdout).toBe(''); // the page never opened
    expect(existsSync(join(home, '.cache/ai.tirvo.veltrano/webview'))).toBe(false);
  }, 60_000);
});
