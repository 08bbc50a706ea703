import { execFileSync } from 'node:child_process';
import { existsSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { DEFAULT_PORTS, startStandin, type Standin } from '../support/standin';

const notices = `return [...document.querySelectorAll('section[aria-label="Local files"] [role=alert]')].map((e) => e.innerText)`;

// Local files of the wrong shape: a settings store that is a FIFO (which no
// writer ever opens) and a cookie file with a field of the wrong type. The
// window neither hangs nor ends: each file is set aside, started afresh, and
// named once at the foot of the window.
describe('local files of any shape in the desktop window', () => {
  let standin: Standin;
  let app: DesktopApp | undefined;
  const home = mkdtempSync(join(tmpdir(), 'veltrano-local-files-'));
  const stores = join(home, '.local/share/ai.tirvo.veltrano/stores');
  const cache = join(home, '.cache/ai.tirvo.veltrano');

  beforeAll(async () => {
    mkdirSync(stores, { recursive: true, mode: 0o700 });
    mkdirSync(cache, { recursive: true, mode: 0o700 });
    execFileSync('mkfifo', [join(stores, '.settings.dat')]);
    writeFileSync(join(cache, '.cookies'), JSON.stringify({ cookies: [{ domain: 5, expires: 'soon' }] }));
    standin = await startStandin();
    app = await DesktopApp.start({ home });
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
  }, 90_000);
  afterAll(async () => {
    await app?.endsWithin(0);
    await standin?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it('answers the store and the first request, and names both files once', async () => {
    const answers = await app!.run<{ stored: boolean; fetched: boolean }>(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const rid = (await post('plugin:store|load', { path: '.settings.dat' })).value;
      await post('plugin:store|set', { rid, key: 'k', value: 1 });
      const stored = (await post('plugin:store|save', { rid })).ok;
      const url = 'https://127.0.0.1:${DEFAULT_PORTS.kevra}/v1/any';
      const request = await post('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [] } });
      const fetched = (await post('plugin:http|fetch_send', { rid: request.value })).ok;
      return { stored, fetched };`);
    expect(answers).toEqual({ stored: true, fetched: true });
    const shown = await app!.waitFor<string[]>(
      `const shown = (() => { ${notices} })(); return shown.length === 2 && shown;`,
    );
    expect(shown.sort()).toEqual([
      expect.stringMatching(
        /^\.cookies could not be read \(cookie 0 `domain` is not a text\) and was started afresh\./,
      ),
      expect.stringMatching(/^\.settings\.dat could not be read \(it is not a regular file\) and was started afresh\./),
    ]);
    await app!.screenshot('local-files-notice');
    // Kept aside beside where they were, the FIFO as a FIFO.
    const asideOf = (folder: string, name: string) =>
      readdirSync(folder).filter((f) => f.startsWith(`${name}.corrupt-`));
    expect(asideOf(cache, '.cookies')).toHaveLength(1);
    const [fifo] = asideOf(stores, '.settings.dat');
    expect(lstatSync(join(stores, fifo)).isFIFO()).toBe(true);
    expect(existsSync(join(stores, '.settings.dat'))).toBe(true);
  });

  it('does not name them again after a reload, and the window closes at once', async () => {
    await app!.run(`window.beforeReload = true; setTimeout(() => location.reload(), 0);`);
    await app!.waitFor(`return !window.beforeReload && document.readyState === 'complete' && !!window.next`);
    await new Promise((r) => setTimeout(r, 1_000));
    expect(await app!.run(notices)).toEqual([]);
    void app!
      .run(`window.webkit.messageHandlers.veltrano.postMessage({ cmd: 'plugin:window|close', args: {} })`)
      .catch(() => {});
    expect(await app!.endsWithin(5_000)).toBe(true);
    app = undefined;
  });
});
