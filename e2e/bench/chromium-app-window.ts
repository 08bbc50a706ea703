import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { CHROMIUM, chromiumAppArgs } from '../../scripts/bench/chromium-app.mjs';
import { endTree } from '../../scripts/bench/processes.mjs';
import { pageScripts } from '../support/page-driver';
import type { PageScripts } from './dashboard-lenses';

export interface AppWindow extends PageScripts {
  page: Page;
  pid: number;
  home: string;
  // Lets go of the page, leaving the window as a user has it.
  detach(): Promise<void>;
  // Ends the browser as a user's quit does, so that its profile is written
  // out (local storage among it), then anything left of its tree.
  quit(): Promise<void>;
  close(): Promise<void>;
}

export interface AppWindowOptions {
  // A home (holding the profile) from an earlier window, kept when this one closes.
  home?: string;
  switches?: string[];
}

const DEVTOOLS = /DevTools listening on (ws:\/\/\S+)/;

async function appPageListed(endpoint: string, url: string, timeoutMs = 30_000): Promise<void> {
  const list = new URL('/json/list', endpoint.replace(/^ws/, 'http'));
  const deadline = Date.now() + timeoutMs;
  let targets: { type: string; url: string }[] = [];
  while (Date.now() < deadline) {
    targets = await (await fetch(list)).json();
    if (targets.some((t) => t.type === 'page' && t.url.startsWith(url))) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(
    `the app window did not show ${url} within ${timeoutMs} ms (pages: ${targets.map((t) => `${t.type} ${t.url}`).join(', ')})`,
  );
}

// Chromium sizes the app window as a whole (and may maximise it under a
// window manager) and shows an infobar about --no-sandbox inside it: the
// window is made as large as it takes for the page itself to get `size`, as
// it does in the desktop window.
async function fitViewport(page: Page, size: { width: number; height: number }): Promise<void> {
  const cdp = await page.context().newCDPSession(page);
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
  const inner = () => page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const fits = (now: { width: number; height: number }) => now.width === size.width && now.height === size.height;
  for (let attempt = 0; attempt < 5; attempt++) {
    const now = await inner();
    if (fits(now)) return cdp.detach();
    const { bounds } = await cdp.send('Browser.getWindowBounds', { windowId });
    await cdp.send('Browser.setWindowBounds', {
      windowId,
      bounds: { width: bounds.width! + size.width - now.width, height: bounds.height! + size.height - now.height },
    });
    // A loaded machine resizes late: measure again only once the page has changed size.
    for (const deadline = Date.now() + 3_000; Date.now() < deadline;) {
      const after = await inner();
      if (after.width !== now.width || after.height !== now.height) break;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  if (fits(await inner())) return cdp.detach();
  throw new Error(`the page in the app window is ${JSON.stringify(await inner())}, not ${size.width} x ${size.height}`);
}

// Chromium's app window on the test display, as the start-up benchmark
// starts it (scripts/bench/chromium-app.mjs), plus a debugging port through
// which the page is driven until `detach`.
export async function openAppWindow(
  url: string,
  size: { width: number; height: number },
  options: AppWindowOptions = {},
): Promise<AppWindow> {
  const display = process.env.VELTRANO_TEST_DISPLAY;
  if (!display) throw new Error('no test display: run through the bench vitest config');
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'veltrano-chromium-'));
  const args = [
    ...chromiumAppArgs({ url, profile: join(home, 'profile'), width: size.width, height: size.height }),
    '--remote-debugging-port=0',
    ...(options.switches ?? []),
  ];
  const child = spawn(CHROMIUM, args, {
    env: { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: home, DISPLAY: display },
    cwd: home,
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  const close = async () => {
    await endTree(child.pid!, { home });
    if (!options.home) rmSync(home, { recursive: true, force: true });
  };
  try {
    const endpoint = await new Promise<string>((resolve, reject) => {
      let stderr = '';
      const timer = setTimeout(
        () => reject(new Error(`no DevTools endpoint within 30 s: ${stderr.slice(-2000)}`)),
        30_000,
      );
      child.stderr!.on('data', (chunk: Buffer) => {
        stderr = (stderr + chunk.toString()).slice(-16384);
        const found = DEVTOOLS.exec(stderr);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.once('exit', (code) => reject(new Error(`chromium ended with ${code}: ${stderr.slice(-2000)}`)));
    });
    child.stderr!.resume();
    // The app window may not exist yet when the debugging port opens.
    await appPageListed(endpoint, url);
    const browser: Browser = await chromium.connectOverCDP(endpoint);
    const page = browser
      .contexts()[0]
      .pages()
      .find((p) => p.url().startsWith(url));
    if (!page) throw new Error(`no page of ${url} in the app window`);
    await fitViewport(page, size);
    const quit = async () => {
      const session = await browser.newBrowserCDPSession();
      await session.send('Browser.close').catch(() => undefined);
      await Promise.race([exited, new Promise((r) => setTimeout(r, 10_000))]);
      await close();
    };
    return { page, pid: child.pid!, home, ...pageScripts(page), detach: () => browser.close(), quit, close };
  } catch (error) {
    await close();
    throw error;
  }
}
