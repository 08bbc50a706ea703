import { rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CONFIGURED_VERSION } from '../support/app-version';
import { DesktopApp } from '../support/desktop-app';
import { differingPixels } from '../support/screen-pixels';
import { homeWithRecordingHandler, openedAddresses } from './default-handler';

const post = (cmd: string, args: unknown = {}) =>
  `return await window.webkit.messageHandlers.veltrano.postMessage(${JSON.stringify({ cmd, args })});`;

describe('the shell services in the desktop window', () => {
  let app: DesktopApp;
  let opened: string;

  beforeAll(async () => {
    const setup = homeWithRecordingHandler();
    opened = setup.opened;
    app = await DesktopApp.start({ home: setup.home });
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await app?.quit();
  });

  it('answers admitted commands and refuses the others with the ACL text', async () => {
    expect(await app.run(post('plugin:app|version'))).toEqual({ ok: true, value: CONFIGURED_VERSION });
    expect(await app.run(post('plugin:app|name'))).toEqual({ ok: true, value: 'Veltrano' });
    for (const cmd of [
      'plugin:dialog|message',
      'plugin:fs|read_file',
      'plugin:opener|open_url',
      'plugin:window|set_title',
    ]) {
      expect(await app.run(post(cmd, { message: 'x' }))).toEqual({
        ok: false,
        error: `Command ${cmd} not allowed by ACL`,
        code: 'not_allowed',
      });
    }
  });

  it("keeps the web view's own confirm, which answers what the user chose", async () => {
    const window = app.windowGeometry();
    for (const [key, answer] of [
      ['Return', true],
      ['Escape', false],
    ] as const) {
      const before = app.screenshotRegion(`confirm-${key}-before`, window);
      const asked = app.run<boolean>(`return window.confirm('Sure?')`);
      // The page waits on the dialog and cannot say when it shows: the
      // screen can.
      await expect
        .poll(() => differingPixels(before, app.screenshotRegion(`confirm-${key}`, window)), {
          timeout: 10_000,
          interval: 100,
        })
        .toBeGreaterThan(1_000);
      app.xdotool(['key', key]);
      expect(await asked).toBe(answer);
    }
  });

  it('carries events to the page over a channel, in order, though no table lists the channel', async () => {
    const received = await app.run(`
      const messages = [];
      window.addEventListener('veltrano:channel', (event) => {
        if (event.detail.id === 4242) messages.push([event.detail.index, event.detail.message.payload]);
      });
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const listening = await post('plugin:event|listen', { event: 'ping', target: { kind: 'Any' }, handler: '__CHANNEL__:4242' });
      for (const payload of [1, 2, 3]) await post('plugin:event|emit', { event: 'ping', payload });
      await post('plugin:event|unlisten', { event: 'ping', eventId: listening.value });
      await post('plugin:event|emit', { event: 'ping', payload: 4 });
      // The fourth must never arrive: watch for a moment.
      await new Promise((r) => setTimeout(r, 200));
      return messages;`);
    expect(received).toEqual([
      [0, 1],
      [1, 2],
      [2, 3],
    ]);
  });

  it('opens a "_blank" link with the default handler, and leaves a Ctrl-click to the refused opener', async () => {
    const stayed = await app.run(`
      const make = (href, target) => {
        const link = document.createElement('a');
        link.href = href;
        if (target) link.target = target;
        link.textContent = href;
        document.body.appendChild(link);
        return link;
      };
      make('https://example.com/docs?x=1', '_blank').click();
      const plain = make('https://example.com/ctrl', '');
      const click = new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true, button: 0 });
      plain.dispatchEvent(click);
      // The window must not navigate: watch for half a second.
      await new Promise((r) => setTimeout(r, 500));
      return { prevented: click.defaultPrevented, href: location.href };`);
    expect(stayed).toEqual({ prevented: true, href: 'app://localhost/' });
    expect(await openedAddresses(opened)).toEqual(['https://example.com/docs?x=1']);
  });

  it.each([
    ['another scheme', 'file:///etc/passwd', 'only http, https, mailto and tel addresses'],
    ['a NUL byte', 'https://example.com/a\u0000--new-window', 'control byte'],
    ['a line break', 'https://example.com/a\nX-Extra: 1', 'control byte'],
    ['a carriage return in a mail address', 'mailto:a@example.com\r\nbcc:b@example.com', 'control byte'],
    ['a tab', 'https://example.com/\tb', 'control byte'],
    ['DEL', 'https://example.com/\u007f', 'control byte'],
  ])('refuses to open an address with %s, and the handler never sees it', async (_case, path, cause) => {
    const answer = await app.run<{ ok: boolean; error: string }>(post('plugin:shell|open', { path }));
    expect(answer.ok).toBe(false);
    expect(answer.error).toContain(cause);
    // Whatever the handler received, none of it came from these addresses.
    const received = await openedAddresses(opened, 2, 300);
    expect(received.filter((line) => !line.startsWith('https://example.com/docs'))).toEqual([]);
  });

  it('acts on the window: full screen on and off, and the queries GTK answers', async () => {
    const window = (op: string, args: unknown = {}) =>
      app.run<{ ok: boolean; value?: unknown }>(post(`plugin:window|${op}`, args));
    expect(await window('is_fullscreen')).toEqual({ ok: true, value: false });
    expect((await window('set_fullscreen', { value: true })).ok).toBe(true);
    const fullscreenIs = (value: boolean) =>
      `const r = await window.webkit.messageHandlers.veltrano.postMessage({cmd: 'plugin:window|is_fullscreen', args: {}}); return r.value === ${value};`;
    await app.waitFor(fullscreenIs(true));
    expect(app.windowGeometry().width).toBe(1920);
    expect((await window('set_fullscreen', { value: false })).ok).toBe(true);
    await app.waitFor(fullscreenIs(false));
    expect(await window('title')).toEqual({ ok: true, value: 'Veltrano' });
    expect(await window('is_decorated')).toEqual({ ok: true, value: false });
    expect(await window('get_all_windows')).toEqual({ ok: true, value: ['main'] });
    expect(await window('inner_size')).toEqual({ ok: true, value: { width: 1700, height: 900 } });
    await app.screenshot('shell-window');
  });

  it('moves the window when the drag region is pressed and dragged', async () => {
    await app.run(`
      const region = document.createElement('div');
      region.setAttribute('data-shell-drag-region', '');
      region.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:40px;z-index:2147483647';
      document.body.appendChild(region);`);
    const where = () => {
      const { x, y } = app.windowGeometry();
      return [x, y];
    };
    const [x, y] = where();
    const xdotool = (...args: string[]) => execFileSync('xdotool', args, { env: { DISPLAY: app.display } });
    xdotool('mousemove', String(x + 200), String(y + 20));
    xdotool('mousedown', '1');
    // Paced as a hand moves: the press reaches the page, which asks the
    // window manager to start the move, before the pointer goes on.
    await new Promise((r) => setTimeout(r, 300));
    for (let step = 1; step <= 5; step++) {
      xdotool('mousemove', String(x + 200 + step * 20), String(y + 20 + step * 10));
      await new Promise((r) => setTimeout(r, 50));
    }
    xdotool('mouseup', '1');
    await expect.poll(where, { timeout: 5_000 }).toEqual([x + 100, y + 50]);
  });
});

describe('closing the window', () => {
  it('ends the application', async () => {
    const app = await DesktopApp.start();
    await app.waitFor(`return document.readyState === 'complete'`);
    const windowExists = () => app.windowIds().length > 0;
    expect(windowExists()).toBe(true);
    void app.run(post('plugin:window|close')).catch(() => {});
    const deadline = Date.now() + 10_000;
    while (Date.now() < deadline && windowExists()) await new Promise((r) => setTimeout(r, 100));
    expect(windowExists()).toBe(false);
    rmSync(app.home, { recursive: true, force: true });
  });
});
