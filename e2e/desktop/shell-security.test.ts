import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { floodPage, measureFrame } from '../support/frame-flood';
import { homeWithRecordingHandler, openedAddresses } from './default-handler';

const ACL = (cmd: string) => `Command ${cmd} not allowed by ACL`;

// What every frame tries: a query, store writes, a fetch, an opened address,
// a forged token, and the page's own commands (one with a NUL in its name).
const FRAME_SCRIPT = `
  const bridge = window.webkit.messageHandlers.veltrano;
  const post = (cmd, args, extra = {}) => bridge.postMessage({ cmd, args, ...extra }).catch((e) => ({ thrown: String(e) }));
  (async () => {
    const kind = document.documentElement.dataset.kind;
    const results = {
      version: await post('plugin:app|version', {}),
      forged: await post('plugin:app|version', {}, { frame: 'guess' }),
      load: await post('plugin:store|load', { path: 'frame-' + kind + '.dat' }),
      set: await post('plugin:store|set', { rid: 1, key: 'from-frame', value: kind }),
      save: await post('plugin:store|save', { rid: 1 }),
      fetch: await post('plugin:http|fetch', { clientConfig: { method: 'GET', url: 'https://127.0.0.1:18330/v1/projects', headers: [], data: null } }),
      open: await post('plugin:shell|open', { path: 'https://example.com/from-frame' }),
      desktop: await post('is_desktop', {}),
      nul: await post('encrypt_api_key\\u0000', { plain: 'k', salt: 's', version: '1' }),
    };
    parent.postMessage({ kind, results }, '*');
  })();`;

const framePage = (kind: string) =>
  `<html data-kind="${kind}"><body><p>${kind} frame</p><script>${FRAME_SCRIPT}</script></body></html>`;

const TOO_LARGE = "the message is larger than the bridge's limit of 4194304 bytes and 65536 values";

// A frame that posts messages far past the bridge's limit the moment it loads.
const BIG_MESSAGES_PAGE = `<html><body><script>
  const bridge = window.webkit.messageHandlers.veltrano;
  const started = performance.now();
  const answers = [
    bridge.postMessage({ cmd: 'is_desktop', args: new Uint8Array(5 << 20) }),
    bridge.postMessage({ cmd: 'encrypt_api_key', args: new Uint8Array(20 << 20) }),
    bridge.postMessage({ cmd: 'is_desktop', args: { text: 'x'.repeat(20 << 20) } }),
  ];
  const postedMs = performance.now() - started;
  Promise.all(answers).then((results) => parent.postMessage({ kind: 'big', results, postedMs }, '*'));
</script></body></html>`;

// A frame that fills its box with a link to an outside address for the top
// frame; clicked, it also tries the other ways a frame moves the top frame.
const RESPONSIVE_MS = 1_000;

const NAVIGATING_PAGE = (kind: string) => `<html><body style="margin:0">
  <a id="away" href="https://example.com/${kind}-link" target="_top"
     style="display:block;width:100vw;height:100vh;background:#2563eb;color:white">${kind} frame: a link to the top</a>
  <form id="form" action="https://example.com/${kind}-form" target="_top"></form>
  <script>
    document.getElementById('away').addEventListener('click', () => parent.postMessage({ clicked: '${kind}' }, '*'));
    document.getElementById('away').addEventListener('click', () => setTimeout(() => {
      try { top.location.href = 'https://example.com/${kind}-location'; } catch {}
      try { window.open('https://example.com/${kind}-open', '_top'); } catch {}
      try { document.getElementById('form').submit(); } catch {}
    }, 300));
  </script></body></html>`;

describe('the desktop window against frames and navigation away', () => {
  let app: DesktopApp;
  let opened: string;
  let server: Server;
  let origin: string;
  const requested: string[] = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      requested.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/html' });
      if (request.url === '/big') return response.end(BIG_MESSAGES_PAGE);
      if (request.url === '/flood-values') return response.end(floodPage('values'));
      if (request.url === '/flood-bytes') return response.end(floodPage('bytes'));
      if (request.url === '/navigating') return response.end(NAVIGATING_PAGE('http'));
      response.end(framePage('http'));
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const address = server.address();
    origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    const setup = homeWithRecordingHandler();
    opened = setup.opened;
    app = await DesktopApp.start({ home: setup.home });
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await app?.quit();
    await new Promise((r) => server?.close(r));
  });

  it('refuses every shell command from a frame inside the page, whatever its origin, and nothing of theirs reaches the disk', async () => {
    const frames = {
      http: `${origin}/frame`,
      srcdoc: framePage('srcdoc'),
      data: `data:text/html,${encodeURIComponent(framePage('data'))}`,
      own: framePage('own'),
    };
    const reports = await app.run<Record<string, Record<string, unknown>>>(`
      const reports = {};
      window.addEventListener('message', (event) => { reports[event.data.kind] = event.data.results; });
      const frames = ${JSON.stringify(frames)};
      for (const [kind, source] of Object.entries(frames)) {
        const frame = document.createElement('iframe');
        if (kind === 'srcdoc') frame.sandbox = 'allow-scripts';
        if (kind === 'srcdoc' || kind === 'own') frame.srcdoc = source; else frame.src = source;
        document.body.appendChild(frame);
      }
      const deadline = Date.now() + 15000;
      while (Object.keys(reports).length < 4 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
      document.querySelector('iframe').scrollIntoView();
      return reports;`);
    expect(Object.keys(reports).sort()).toEqual(['data', 'http', 'own', 'srcdoc']);
    for (const [kind, results] of Object.entries(reports)) {
      expect(results, kind).toEqual({
        version: { ok: false, error: ACL('plugin:app|version'), code: 'not_allowed' },
        forged: { ok: false, error: ACL('plugin:app|version'), code: 'not_allowed' },
        load: { ok: false, error: ACL('plugin:store|load'), code: 'not_allowed' },
        set: { ok: false, error: ACL('plugin:store|set'), code: 'not_allowed' },
        save: { ok: false, error: ACL('plugin:store|save'), code: 'not_allowed' },
        fetch: { ok: false, error: ACL('plugin:http|fetch'), code: 'not_allowed' },
        open: { ok: false, error: ACL('plugin:shell|open'), code: 'not_allowed' },
        desktop: { ok: true, value: true },
        nul: { ok: false, error: 'Command encrypt_api_key\u0000 not found', code: 'not_found' },
      });
    }

    // The page itself still commands the shell, and its write reaches the disk.
    const saved = await app.run(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const rid = (await post('plugin:store|load', { path: 'top.dat' })).value;
      await post('plugin:store|set', { rid, key: 'from-top', value: true });
      return post('plugin:store|save', { rid });`);
    expect(saved).toEqual({ ok: true, value: null });
    const data = join(app.home, '.local/share/ai.tirvo.veltrano/stores');
    expect(JSON.parse(readFileSync(join(data, 'top.dat'), 'utf8'))).toEqual({ 'from-top': true });
    const files = readdirSync(data, { recursive: true }).map(String);
    expect(files.filter((name) => name.startsWith('frame-'))).toEqual([]);
    for (const name of files.filter((file) => file.endsWith('.dat'))) {
      expect(readFileSync(join(data, name), 'utf8'), name).not.toContain('from-frame');
    }
    expect(await openedAddresses(opened, 1, 1_000)).toEqual([]);
    await app.screenshot('frames-refused');
  });

  it("refuses a frame's message past the limit at once, and the page keeps answering", async () => {
    // How long the page's own script, and a script the window runs in it, wait meanwhile.
    const outcome = await measureFrame<{ results: unknown[]; postedMs: number }>(app, `${origin}/big`, 'big');
    expect(outcome.report.results).toEqual(Array(3).fill({ ok: false, error: TOO_LARGE, code: 'invalid_args' }));
    // Converting such a message before refusing it froze the window for about
    // a minute; an answer within a second tells that apart even on a machine
    // busy with other builds (on a quiet one the gaps stay under 200 ms).
    expect(outcome.pageGapMs).toBeLessThan(RESPONSIVE_MS);
    expect(outcome.scriptAnswerMs).toBeLessThan(RESPONSIVE_MS);
    expect(outcome.report.postedMs).toBeLessThan(RESPONSIVE_MS);
    // The window answers a page script at once, too.
    const asked = Date.now();
    expect(await app.run('return document.readyState')).toBe('complete');
    expect(Date.now() - asked).toBeLessThan(RESPONSIVE_MS);
    // The page's own message past the limit gets the same answer.
    const own = await app.run(`
      return window.webkit.messageHandlers.veltrano.postMessage(
        { cmd: 'plugin:store|set', args: { rid: 1, key: 'k', value: 'x'.repeat(5 << 20) } });`);
    expect(own).toEqual({ ok: false, error: TOO_LARGE, code: 'invalid_args' });
  });

  // Each message within the limit, but hundreds of them: converting them all
  // held the window's main thread for 51 s (values) and 8 s (bytes). A frame
  // keeps to its budget, and the rest is refused before it is converted.
  it.each([
    ['600 messages of 65,000 values', 'values', 600],
    ['1,000 messages of 4 MiB', 'bytes', 1000],
  ])("keeps a frame's flood of %s to its budget, and the page keeps answering", async (_name, kind, count) => {
    const outcome = await measureFrame(app, `${origin}/flood-${kind}`);
    // Each message is larger than a frame's budget holds: none is converted.
    expect(outcome.report).toMatchObject({ answered: count, ok: 0 });
    expect(outcome.report.errors).toEqual([expect.stringMatching(/^the frame sends more than the bridge takes/)]);
    // On a quiet machine both stay under 200 ms (docs/performance.md); a
    // second tells the fault apart on a busy one.
    expect(outcome.pageGapMs).toBeLessThan(RESPONSIVE_MS);
    expect(outcome.scriptAnswerMs).toBeLessThan(RESPONSIVE_MS);
    // The page's own traffic is not counted against it.
    const own = await app.run<{ ok: boolean }[]>(`
      const post = () => window.webkit.messageHandlers.veltrano.postMessage({ cmd: 'is_desktop', args: {} });
      return Promise.all(Array.from({ length: 100 }, post));`);
    expect(own.every((answer) => answer.ok)).toBe(true);
  });

  it('never hands a navigation a frame starts to the default handler, even after a click inside it', async () => {
    const before = (await openedAddresses(opened, 0, 0)).length;
    await app.run(`
      window.clickedFrames = [];
      window.addEventListener('message', (event) => { if (event.data?.clicked) window.clickedFrames.push(event.data.clicked); });
      const loads = [];
      for (const [kind, source] of [['http', '${origin}/navigating'], ['own', null]]) {
        const frame = document.createElement('iframe');
        frame.id = 'navigating-' + kind;
        loads.push(new Promise((r) => frame.addEventListener('load', r, { once: true })));
        if (source) frame.src = source; else frame.srcdoc = ${JSON.stringify(NAVIGATING_PAGE('own'))};
        frame.style.cssText = 'position:fixed;left:' + (kind === 'http' ? 0 : 420) + 'px;top:0;width:400px;height:200px;z-index:99999;border:0';
        document.body.appendChild(frame);
      }
      await Promise.all(loads);
      return true;`);
    await app.screenshot('frames-navigating');
    const { x, y } = app.windowGeometry();
    for (const [left, kind] of [
      [200, 'http'],
      [620, 'own'],
    ] as const) {
      app.xdotool(['mousemove', String(x + left), String(y + 100), 'click', '1']);
      await app.waitFor(`return window.clickedFrames.includes('${kind}')`, 10_000);
    }
    // Each frame tries to take the window 300 ms after its click: watch.
    await new Promise((r) => setTimeout(r, 1_500));
    expect(await app.run('return window.clickedFrames')).toEqual(['http', 'own']);
    expect(await app.run('return location.href')).toBe('app://localhost/');
    expect((await openedAddresses(opened, before + 1, 2_000)).slice(before)).toEqual([]);
    await app.run(`document.querySelectorAll('iframe[id^=navigating-]').forEach((f) => f.remove()); return true;`);
  });

  it("keeps the window on the application; only the page's own links reach the default handler", async () => {
    const before = requested.length;
    const stayed = await app.run<string[]>(`
      window.stillHere = 'yes';
      const seen = [];
      const settle = () => new Promise((r) => setTimeout(r, 600));
      const link = document.createElement('a');
      link.href = 'https://example.com/terms';
      link.textContent = 'terms';
      document.body.appendChild(link);
      link.click();
      await settle();
      seen.push(location.href);
      const mail = document.createElement('a');
      mail.href = 'mailto:help@example.com';
      document.body.appendChild(mail);
      mail.click();
      await settle();
      seen.push(location.href);
      for (const address of ['${origin}/top', 'about:blank', 'file:///etc/passwd', 'app://elsewhere/']) {
        location.href = address;
        await settle();
        seen.push(location.href);
      }
      return [...seen, window.stillHere];`);
    expect(stayed).toEqual([...Array(6).fill('app://localhost/'), 'yes']);
    // A script's own move of the top frame stays where it is: the engine does
    // not say whether the page or a frame inside it asked.
    expect(await openedAddresses(opened, 3, 2_000)).toEqual(['https://example.com/terms', 'mailto:help@example.com']);
    expect(requested.slice(before)).toEqual([]);
    await app.screenshot('navigation-refused');
  });
});

// The navigation rules compile while the engine starts; the first document
// waits for them. A script that runs before anything of the page's own, in
// the first document of all, still cannot take the window away.
describe('the desktop window from its first document on', () => {
  let app: DesktopApp | undefined;
  let server: Server;
  const requested: string[] = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      requested.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<p>away</p>');
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  });
  afterAll(async () => {
    await app?.quit();
    await new Promise((r) => server?.close(r));
  });

  it('stays on the application when the first script of its first page moves the top frame away', async () => {
    const address = server.address();
    const away = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}/away`;
    const script = join(mkdtempSync(join(tmpdir(), 'veltrano-first-script-')), 'away.js');
    writeFileSync(script, `window.triedAway = (window.triedAway ?? 0) + 1; location.href = ${JSON.stringify(away)};`);
    app = await DesktopApp.start({ env: { VELTRANO_HARNESS_PAGE_SCRIPT: script } });
    await app.waitFor(`return document.readyState === 'complete' && window.triedAway === 1`);
    await new Promise((r) => setTimeout(r, 1_500));
    expect(await app.run('return [location.href, window.triedAway]')).toEqual(['app://localhost/', 1]);
    expect(requested).toEqual([]);
  });
});
