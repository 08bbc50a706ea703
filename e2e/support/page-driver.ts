import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { chromiumHost, expectAccessible, windowHost } from './accessibility';
import { launchChromium } from './browser';
import { DesktopApp } from './desktop-app';
import { ARTIFACTS_DIR } from './paths';
import { serveExport } from './static-server';

// One way to drive the page, in the desktop window or in Chromium, so that a
// scenario can be written once. Scripts are bodies of async functions run in
// the page; keys and text go through real input.
export type DriverKey = 'Enter' | 'Escape' | '/' | 'Tab' | 'Shift+Tab' | 'ArrowDown';

export interface PageDriver {
  // The page runs in the desktop window (else in Chromium).
  readonly isDesktop: boolean;
  run<T = unknown>(body: string): Promise<T>;
  waitFor<T = unknown>(body: string, timeoutMs?: number): Promise<T>;
  key(key: DriverKey): Promise<void>;
  type(text: string): Promise<void>;
  // The window's (or the tab's) inner size, in CSS pixels.
  resize(width: number, height: number): Promise<void>;
  screenshot(name: string): Promise<string>;
  // axe-core on the page as it stands; fails on a serious or critical finding.
  expectAccessible(state: string): Promise<void>;
  // A new page over the same stored state: the window restarted on the same
  // home, or the browser tab reloaded.
  reload(): Promise<void>;
  close(): Promise<void>;
}

// Lets finite CSS transitions and animations end (a chip's colour, a bar's
// width), so that a screenshot shows the settled screen; endless ones (the
// loading pulse, the spinner) are not waited for.
const SETTLE = `await Promise.all(document.getAnimations()
  .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
  .map((animation) => animation.finished.catch(() => undefined)));
  return true;`;

const X_KEYS: Record<DriverKey, string> = {
  Enter: 'Return',
  Escape: 'Escape',
  '/': 'slash',
  Tab: 'Tab',
  'Shift+Tab': 'shift+Tab',
  ArrowDown: 'Down',
};
const PLAYWRIGHT_KEYS: Record<DriverKey, string> = {
  Enter: 'Enter',
  Escape: 'Escape',
  '/': 'Slash',
  Tab: 'Tab',
  'Shift+Tab': 'Shift+Tab',
  ArrowDown: 'ArrowDown',
};

const SIZE_IS = (width: number, height: number) => `return innerWidth === ${width} && innerHeight === ${height};`;

// Input through the X test extension, to the focused window: the
// application's only one. Keys arrive after xdotool returns, so scenarios wait
// for their effect. xdotool complains on stderr that the
// window manager keeps no desktop number; the input is delivered all the same.
function xdotool(app: DesktopApp, args: string[]): void {
  execFileSync('xdotool', args, {
    env: { ...process.env, DISPLAY: app.display },
    stdio: ['ignore', 'ignore', 'ignore'],
  });
}

export async function desktopDriver(): Promise<PageDriver> {
  const home = mkdtempSync(join(tmpdir(), 'veltrano-home-'));
  let app = await DesktopApp.start({ home });
  return {
    isDesktop: true,
    run: (body) => app.run(body),
    waitFor: (body, timeoutMs) => app.waitFor(body, timeoutMs),
    key: async (key) => xdotool(app, ['key', X_KEYS[key]]),
    type: async (text) => xdotool(app, ['type', '--delay', '40', text]),
    // The window has no frame: its size is the page's.
    resize: async (width, height) => {
      xdotool(app, ['windowsize', app.windowIds()[0], String(width), String(height)]);
      await app.waitFor(SIZE_IS(width, height));
    },
    screenshot: async (name) => {
      await app.run(SETTLE);
      return app.screenshot(name);
    },
    expectAccessible: async (state) => {
      await expectAccessible(windowHost(app), `desktop-${state}`);
    },
    reload: async () => {
      await app.quit();
      app = await DesktopApp.start({ home });
    },
    close: async () => {
      await app.quit();
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Scripts (bodies of async functions) run in a Chromium page, and polled
// like the window harness does: a script may fail while the page is still loading.
export function pageScripts(page: Page): Pick<PageDriver, 'run' | 'waitFor'> {
  const run = <T>(body: string) => page.evaluate(`(async () => { ${body} })()`) as Promise<T>;
  const waitFor = async <T>(body: string, timeoutMs = 20_000) => {
    const deadline = Date.now() + timeoutMs;
    let lastError: unknown;
    while (Date.now() < deadline) {
      try {
        const value = await run<T>(body);
        if (value) return value;
      } catch (error) {
        lastError = error;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`timed out waiting for: ${body} (${String(lastError ?? 'falsy result')})`);
  };
  return { run, waitFor };
}

// The export served on the port the sign-in test uses, in a 1400 x 900 tab.
export async function browserDriver(): Promise<PageDriver> {
  const site = await serveExport(3100);
  const browser = await launchChromium();
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${site.url}/`);
  const { run, waitFor } = pageScripts(page);
  return {
    isDesktop: false,
    run,
    waitFor,
    key: (key) => page.keyboard.press(PLAYWRIGHT_KEYS[key]),
    type: (text) => page.keyboard.type(text, { delay: 20 }),
    resize: async (width, height) => {
      await page.setViewportSize({ width, height });
      await waitFor(SIZE_IS(width, height));
    },
    screenshot: async (name) => {
      await run(SETTLE);
      const path = join(ARTIFACTS_DIR, `browser-${name}.png`);
      await page.screenshot({ path });
      return path;
    },
    expectAccessible: async (state) => {
      await expectAccessible(chromiumHost(page), `browser-${state}`);
    },
    reload: async () => {
      await page.reload();
    },
    close: async () => {
      await browser.close();
      await site.close();
    },
  };
}
