import { execFileSync } from 'node:child_process';
import { linkSync, mkdirSync, mkdtempSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { chromiumHost, expectAccessible, windowHost } from './accessibility';
import { launchChromium } from './browser';
import { DesktopApp } from './desktop-app';
import { ARTIFACTS_DIR } from './paths';
import { RELEASE_PAGE, SETTLE_PAGE } from './settled';
import { serveExport } from './static-server';

// One way to drive the page, in the desktop window or in Chromium, so that a
// scenario can be written once. Scripts are bodies of async functions run in
// the page; keys and text go through real input.
export type DriverKey = 'Enter' | 'Escape' | '/' | 'Tab' | 'Shift+Tab' | 'ArrowDown';

export interface PageDriver {
  // The page runs in the desktop window (else in Chromium).
  readonly isDesktop: boolean;
  // The window itself, for what only the desktop application has (its
  // store file, its restarts, the screen); null in Chromium.
  readonly app: DesktopApp | null;
  run<T = unknown>(body: string): Promise<T>;
  waitFor<T = unknown>(body: string, timeoutMs?: number): Promise<T>;
  key(key: DriverKey): Promise<void>;
  type(text: string): Promise<void>;
  // The window's (or the tab's) inner size, in CSS pixels.
  resize(width: number, height: number): Promise<void>;
  // Moves the pointer to a point of the page, in CSS pixels.
  pointAt(x: number, y: number): Promise<void>;
  screenshot(name: string): Promise<string>;
  // axe-core on the page as it stands; fails on a serious or critical finding.
  expectAccessible(state: string): Promise<void>;
  // A new page over the same stored state: the window restarted on the same
  // home, or the browser tab reloaded.
  reload(): Promise<void>;
  // Another person on the same machine: the window restarted on a home of
  // their own, or the tab of a browser profile of their own reloaded; each
  // kept for the run and made on first use. The first person is "first".
  switchTo(person: string): Promise<void>;
  // Makes every save of the page's persistent storage fail, from outside the
  // page: the window's store file cannot be replaced, Chromium's local
  // storage is full. Answers what lets saves succeed again.
  failStorage(): Promise<() => Promise<void>>;
  close(): Promise<void>;
}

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
  const homes = new Map<string, string>();
  const homeOf = (person: string) => {
    if (!homes.has(person)) homes.set(person, mkdtempSync(join(tmpdir(), `veltrano-${person}-`)));
    return homes.get(person)!;
  };
  let home = homeOf('first');
  let app = await DesktopApp.start({ home });
  const restart = async () => {
    await app.quit();
    app = await DesktopApp.start({ home });
  };
  return {
    isDesktop: true,
    get app() {
      return app;
    },
    run: (body) => app.run(body),
    waitFor: (body, timeoutMs) => app.waitFor(body, timeoutMs),
    key: async (key) => xdotool(app, ['key', X_KEYS[key]]),
    type: async (text) => xdotool(app, ['type', '--delay', '40', text]),
    // The window has no frame: its size is the page's.
    resize: async (width, height) => {
      xdotool(app, ['windowsize', app.windowIds()[0], String(width), String(height)]);
      await app.waitFor(SIZE_IS(width, height));
    },
    pointAt: async (x, y) => {
      const window = app.windowGeometry();
      xdotool(app, ['mousemove', String(Math.round(window.x + x)), String(Math.round(window.y + y))]);
    },
    screenshot: (name) => app.screenshot(name),
    expectAccessible: async (state) => {
      await expectAccessible(windowHost(app), `desktop-${state}`);
    },
    reload: restart,
    switchTo: async (person) => {
      home = homeOf(person);
      await restart();
    },
    failStorage: async () => blockStoreFile(join(home, STORE_FILE)),
    close: async () => {
      await app.quit();
      for (const each of homes.values()) rmSync(each, { recursive: true, force: true });
    },
  };
}

const STORE_FILE = '.local/share/ai.tirvo.veltrano/stores/.settings.dat';

// A save writes a new file and renames it over the store file: a directory
// in the file's place refuses the rename, even to root. The old file is put
// back only if no save has written a new one since.
function blockStoreFile(file: string): () => Promise<void> {
  const held = `${file}.held`;
  renameSync(file, held);
  mkdirSync(join(file, 'in-the-way'), { recursive: true });
  return async () => {
    rmSync(file, { recursive: true, force: true });
    try {
      linkSync(held, file);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
    }
    rmSync(held, { force: true });
  };
}

// Fills the origin's local storage up to its quota with one item as long as
// fits (found by halving), so that no longer value fits anywhere; answers its length.
const FILL_LOCAL_STORAGE = `
  const fits = (length) => {
    try {
      localStorage.setItem('test-filler', 'x'.repeat(length));
      return true;
    } catch {
      return false;
    }
  };
  let [low, high] = [0, 1];
  while (fits(high)) [low, high] = [high, high * 2];
  while (high - low > 1) {
    const middle = Math.floor((low + high) / 2);
    if (fits(middle)) low = middle;
    else high = middle;
  }
  fits(low);
  return low;`;
const EMPTY_FILLER = `localStorage.removeItem('test-filler'); return true;`;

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
  const pages = new Map<string, Page>();
  const viewport = { width: 1400, height: 900 };
  let page = await openProfile(browser, `${site.url}/`, viewport);
  pages.set('first', page);
  let scripts = pageScripts(page);
  return {
    isDesktop: false,
    app: null,
    run: (body) => scripts.run(body),
    waitFor: (body, timeoutMs) => scripts.waitFor(body, timeoutMs),
    key: (key) => page.keyboard.press(PLAYWRIGHT_KEYS[key]),
    type: (text) => page.keyboard.type(text, { delay: 20 }),
    resize: async (width, height) => {
      Object.assign(viewport, { width, height });
      await page.setViewportSize({ width, height });
      await scripts.waitFor(SIZE_IS(width, height));
    },
    pointAt: (x, y) => page.mouse.move(x, y),
    screenshot: async (name) => {
      await scripts.run(SETTLE_PAGE);
      const path = join(ARTIFACTS_DIR, `browser-${name}.png`);
      await page.screenshot({ path });
      await scripts.run(RELEASE_PAGE);
      return path;
    },
    expectAccessible: async (state) => {
      await expectAccessible(chromiumHost(page), `browser-${state}`);
    },
    reload: async () => {
      await page.reload();
    },
    switchTo: async (person) => {
      const kept = pages.get(person);
      if (kept) await kept.reload();
      else pages.set(person, await openProfile(browser, `${site.url}/`, viewport));
      page = pages.get(person)!;
      scripts = pageScripts(page);
    },
    failStorage: async () => {
      await scripts.run(FILL_LOCAL_STORAGE);
      const filled = page;
      return async () => {
        await pageScripts(filled).run(EMPTY_FILLER);
      };
    },
    close: async () => {
      await browser.close();
      await site.close();
    },
  };
}

// A browser profile of its own (storage, session) with one tab at `url`.
async function openProfile(browser: Browser, url: string, viewport: { width: number; height: number }) {
  const page = await (await browser.newContext({ viewport })).newPage();
  await page.goto(url);
  return page;
}
