import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { startStandin, type Standin } from '../support/standin';
import { seedUserWithKevra, signInInWindow } from '../support/window-sign-in';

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
    await signInInWindow(app!, standin, email);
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
