import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { processTable, processTree } from '../../scripts/bench/processes.mjs';
import { DesktopApp } from '../support/desktop-app';
import { startStandin, type Standin } from '../support/standin';
import { seedUserWithKevra, signIn } from '../support/sign-in';

// The application from its start to its end, both ways it ends: by the
// window's close button and by its own quit. Under the sanitizer build
// (scripts/test-sanitized.sh) every memory fault and every GLib CRITICAL on
// the way ends the program, which these tests then see.

const LENS = `document.querySelector('.lens-container')`;
const DIALOG = `document.querySelector('[role=dialog][aria-label="Add lens"]')`;

// What a clean end leaves on standard error: none of these.
const FAULTS = /CRITICAL|GLib-GObject-WARNING|AddressSanitizer|LeakSanitizer|runtime error:/;

describe("the application's life in the desktop window", () => {
  let standin: Standin;
  let home: string;
  const email = `lifetime.${process.pid}.${Date.now()}@example.com`;

  beforeAll(async () => {
    standin = await startStandin();
    await seedUserWithKevra(standin, email);
    home = mkdtempSync(join(tmpdir(), 'veltrano-lifetime-'));
  });
  // A test that fails half-way leaves no window for the next one.
  let started: DesktopApp | undefined;
  afterEach(async () => {
    if (started && started.ending === null) await started.endsWithin(0);
    started = undefined;
  });
  afterAll(async () => {
    await standin?.stop();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('signs in, opens a lens, and ends with its web processes when the close button is pressed', async () => {
    const app = (started = await DesktopApp.start({ home }));
    await signIn(app, standin, email);
    await app.waitFor(`return document.body.textContent.includes('to add lenses')`, 30_000);
    app.xdotool(['key', 'slash']); // the add-lens dialog's key
    await app.waitFor(`return !!${DIALOG}`);
    await app.waitFor(`
      const entry = [...${DIALOG}.querySelectorAll('li button')].find((b) => b.textContent.includes('Total Revenue'));
      entry?.click();
      return !!entry;`);
    await app.waitFor(`return !!${LENS}?.querySelector('.amount-xl')`, 30_000);
    const engineProcesses = processTree(app.pid).filter((pid) => pid !== app.pid);
    expect(engineProcesses.length).toBeGreaterThan(0);

    // A real click: a script still running in the page would hold the web
    // view past the window's end, as no user's click does.
    const button = await app.run<{ x: number; y: number }>(`
      const box = document.querySelector('button[title="Close"]').getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };`);
    const window = app.windowGeometry();
    app.xdotool(['mousemove', String(window.x + button.x), String(window.y + button.y), 'click', '1']);
    expect(await app.endsWithin(15_000)).toBe(true);
    expect(app.ending).toEqual({ code: 0, signal: null });
    expect(app.stderr.join('')).not.toMatch(FAULTS);
    // Nothing of it stays behind: the engine's processes end with it.
    const running = () => new Set(processTable().map(({ pid }) => pid));
    await expect.poll(() => engineProcesses.filter((pid) => running().has(pid)), { timeout: 10_000 }).toEqual([]);
  }, 120_000);

  it('starts again signed in, with its lens, and ends by its own quit', async () => {
    const app = (started = await DesktopApp.start({ home }));
    await app.waitFor(`return location.pathname === '/dashboard/' && !!${LENS}?.querySelector('.amount-xl')`, 30_000);
    await app.quit();
    expect(app.ending).toEqual({ code: 0, signal: null });
    expect(app.stderr.join('')).not.toMatch(FAULTS);
  }, 120_000);
});
