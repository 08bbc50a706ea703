import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { accountRest } from './account-rest';
import type { PageDriver } from './page-driver';
import { REPO_ROOT } from './paths';
import { startStandin, type Standin } from './standin';

// A new user's first road, by keyboard alone, written once for the desktop
// window and for Chromium: a wrong one-time code and then the right one,
// the access gate asking for KEVRA, two lenses added, a date range retyped,
// the globe's events stepped through, a share, and (in the window) the
// update check. At every step it asks what a person meets and a page
// checker does not: where the focus is and whether its ring shows, whether
// the page itself scrolls, whether a lens keeps its name while it loads or
// fails, whether the floating toolbar covers a control.

const KEVRA_FETCH = '/functions/v1/kevra-fetch';
const VERIFY = '/auth/v1/verify';
const FAILURE_THROTTLE_MS = 5_000; // a failed read is not asked again for this long
const LOAD_TIMEOUT_MS = 30_000;
const SIZES = [
  { width: 1024, height: 700 },
  { width: 1700, height: 900 },
  { width: 1920, height: 1080 },
] as const;
const WRONG_CODE_WORDS = 'That code is wrong or has expired';
const NOT_INSTALLABLE = "This copy of Veltrano can't update itself where it is installed.";

interface Focused {
  tag: string;
  label: string | null;
  text: string;
  ring: string;
  // The element is inside the part of the lens area (or the window) that shows.
  inView: boolean;
}

// What holds the keyboard focus, and whether its ring is drawn.
const FOCUSED = `
  const el = document.activeElement;
  if (!el || el === document.body) return null;
  const box = el.getBoundingClientRect();
  const area = (el.closest('[role=region]') ?? document.documentElement).getBoundingClientRect();
  return {
    tag: el.tagName.toLowerCase(),
    label: el.getAttribute('aria-label'),
    text: el.textContent.trim().slice(0, 80),
    ring: getComputedStyle(el).outlineStyle,
    inView: box.top >= area.top - 1 && box.bottom <= Math.max(area.bottom, area.top + box.height) + 1,
  };`;

// Whether the focused element matches `test`, a JavaScript expression over `el`.
const focusIs = (test: string) =>
  `const el = document.activeElement; return !!el && el !== document.body && (${test});`;
const LENS = (title: string) => `document.querySelector('article[aria-label=${JSON.stringify(title)}]')`;
const inLens = (title: string, test: string) => `${LENS(title)}?.contains(el) && (${test})`;
// Shown text (not the page's scripts), compared without regard to case:
// some labels are set in capitals.
const shows = (text: string) => `document.body.innerText.toLowerCase().includes(${JSON.stringify(text.toLowerCase())})`;
const hasText = (text: string) => `return ${shows(text)};`;
const lensIn = (title: string, state: string) =>
  `return ${LENS(title)}?.dataset.lensState === ${JSON.stringify(state)};`;

// The page itself and every element around the lens area keep the window's
// size: only the lens area scrolls.
const PAGE_SCROLL = `
  const region = document.querySelector('[role=region][aria-label="Lens grid"]');
  const scrolling = [];
  for (let e = region.parentElement; e; e = e.parentElement) {
    if (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1)
      scrolling.push(e.tagName + '.' + e.className + ' ' + e.scrollWidth + 'x' + e.scrollHeight);
  }
  const page = document.documentElement;
  return { height: page.scrollHeight, width: page.scrollWidth, innerHeight, innerWidth, scrolling };`;

// With the lens area scrolled to its end, the controls and labels of the
// lenses that the floating toolbar covers (none, when there is room).
const UNDER_TOOLBAR = `
  const region = document.querySelector('[role=region][aria-label="Lens grid"]');
  region.scrollTop = region.scrollHeight;
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const bar = document.querySelector('button[aria-label="Refresh"]').parentElement.getBoundingClientRect();
  const controls = region.querySelectorAll('article button, article input, article [tabindex], article p, article span, article h3');
  return [...controls].filter((c) => {
    const box = c.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return false;
    return box.left < bar.right && box.right > bar.left && box.top < bar.bottom && box.bottom > bar.top;
  }).map((c) => c.getAttribute('aria-label') ?? c.textContent.trim().slice(0, 40));`;

const dateText = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
// The day, month and year digits of a YYYY-MM-DD date, in the panel's typing order.
const typedDate = (date: string) => date.slice(8, 10) + date.slice(5, 7) + date.slice(0, 4);
const longDate = (date: string) =>
  `new Date(${Number(date.slice(0, 4))}, ${Number(date.slice(5, 7)) - 1}, ${Number(date.slice(8, 10))}).toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' })`;

// The previous and the current month: the demo data always has events there.
function busyRange(): { start: string; end: string } {
  const now = new Date();
  return {
    start: dateText(new Date(now.getFullYear(), now.getMonth() - 1, 1)),
    end: dateText(new Date(now.getFullYear(), now.getMonth() + 1, 0)),
  };
}
// Months of the demo data that never move.
const APRIL_2024 = { start: '2024-04-01', end: '2024-04-30' };
const MAY_2024 = { start: '2024-05-01', end: '2024-05-31' };

export function firstRoadScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let driver: PageDriver;
    let feedDir: string;
    const email = `first.road.${process.pid}.${Date.now()}@example.com`;
    const invitee = `colleague.${process.pid}.${Date.now()}@example.com`;
    let userId: string;

    const focused = () => driver.run<Focused | null>(FOCUSED);
    // Waits until the focus is on an element that passes `test`, with its ring drawn.
    const expectFocusOn = async (test: string, what: string) => {
      await driver.waitFor(focusIs(test)).catch(async () => {
        throw new Error(`the focus is not on ${what} but on ${JSON.stringify(await focused())}`);
      });
      const now = await focused();
      expect(now?.ring, `the focus ring of ${what}`).toBe('solid');
      expect(now?.inView, `${what} in view`).toBe(true);
    };
    // Presses Tab (or Shift+Tab) until the focus is on an element that passes `test`.
    const tabTo = async (test: string, what: string, backwards = false) => {
      for (let presses = 0; presses < 80; presses++) {
        if (await driver.run(focusIs(test))) return;
        await driver.run(`window.__focusBefore = document.activeElement; return true;`);
        await driver.key(backwards ? 'Shift+Tab' : 'Tab');
        await driver.waitFor(`return document.activeElement !== window.__focusBefore;`, 5_000).catch(() => undefined);
      }
      throw new Error(`Tab never reached ${what}; the focus is on ${JSON.stringify(await focused())}`);
    };
    // Opens a lens's date panel from its date button and types a new range over whatever it holds.
    const retypeRange = async (title: string, range: { start: string; end: string }) => {
      await tabTo(inLens(title, `el.getAttribute('aria-label') === 'date range'`), 'the date button', true);
      await driver.key('Enter');
      await expectFocusOn(`el.getAttribute('aria-label') === 'Start day'`, 'the start day');
      await driver.type(typedDate(range.start) + typedDate(range.end));
      await driver.waitFor(
        `return document.activeElement?.getAttribute('aria-label') === 'End year' && document.activeElement.value === ${JSON.stringify(range.end.slice(0, 4))}`,
      );
    };
    const summaryOf = async (title: string) =>
      driver.run<string>(
        `return [...${LENS(title)}.querySelectorAll('span')].find((s) => s.textContent.includes(' - '))?.textContent ?? '';`,
      );
    // For a screenshot: the whole lens in view (its header alone may be).
    const showLens = (title: string) => driver.run(`${LENS(title)}.scrollIntoView({ block: 'nearest' }); return true;`);
    const expectTitleAndRemove = async (title: string) => {
      const kept = await driver.run<{ heading: string | null; remove: boolean }>(`
        const lens = ${LENS(title)};
        return { heading: lens.querySelector('h3')?.textContent ?? null, remove: !!lens.querySelector('button[aria-label="Remove lens"]') };`);
      expect(kept).toEqual({ heading: title, remove: true });
    };

    beforeAll(async () => {
      feedDir = mkdtempSync(join(tmpdir(), 'veltrano-feed-'));
      standin = await startStandin({ updatesDir: feedDir });
      ({ id: userId } = await accountRest(standin).seedUser(email));
      driver = await openDriver();
    }, LOAD_TIMEOUT_MS);
    afterAll(async () => {
      await driver?.close();
      await standin?.stop();
      if (feedDir) rmSync(feedDir, { recursive: true, force: true });
    });

    it('keeps a wrong code in words a person understands until it is changed, and sends only a whole new code', async () => {
      await expectFocusOn(`el.type === 'email' && !el.disabled`, 'the e-mail field');
      await driver.type(email);
      await driver.key('Enter');
      await expectFocusOn(`el.getAttribute('aria-label') === 'Code character 1'`, 'the first code box');
      const code = await standin.latestCode(email);
      const wrong = code
        .split('')
        .map((digit) => String((Number(digit) + 1) % 10))
        .join('');
      await driver.type(wrong);
      await driver.waitFor(hasText(WRONG_CODE_WORDS), LOAD_TIMEOUT_MS);
      expect(await driver.run(hasText('Token has expired'))).toBe(false);
      // The focus stays in the code, on its first box, whose old digit is selected.
      await expectFocusOn(
        `el.getAttribute('aria-label') === 'Code character 1' && el.selectionStart === 0 && el.selectionEnd === 1`,
        'the first code box with its digit selected',
      );
      await driver.screenshot('first-road-wrong-code');
      await driver.expectAccessible('first-road-wrong-code');
      // Longer than the five seconds after which the message used to vanish.
      await new Promise((r) => setTimeout(r, 6_000));
      expect(await driver.run(hasText(WRONG_CODE_WORDS))).toBe(true);

      // One corrected digit: the message goes, nothing is sent.
      const verifies = (await standin.requests(VERIFY)).length;
      await driver.type(code[0]);
      await driver.waitFor(`return !${shows(WRONG_CODE_WORDS)};`);
      await new Promise((r) => setTimeout(r, 1_000));
      expect(await standin.requests(VERIFY)).toHaveLength(verifies);
      await driver.type(code.slice(1));
      await driver.waitFor(`return location.pathname === '/dashboard/'`, LOAD_TIMEOUT_MS);
      expect(await standin.requests(VERIFY)).toHaveLength(verifies + 1);
    });

    it('asks for KEVRA with the window controls kept, the key field focused and Enter submitting', async () => {
      await driver.waitFor(hasText('Connect Integration'), LOAD_TIMEOUT_MS);
      expect(
        await driver.run(
          `return ['Minimize', 'Close'].every((title) => !!document.querySelector('button[title=' + title + ']'))`,
        ),
      ).toBe(true);
      await tabTo(`el.textContent.includes('Select a platform')`, 'the platform list');
      await driver.key('ArrowDown');
      // The list clips what lies outside it: the focused option's ring is drawn inside.
      await expectFocusOn(`el.textContent.trim() === 'KEVRA'`, 'the KEVRA option');
      expect(await driver.run(`return getComputedStyle(document.activeElement).outlineOffset`)).toBe('-2px');
      await driver.screenshot('first-road-gate-dropdown');
      await driver.key('Enter');
      await tabTo(`el.textContent.trim() === 'I am the API key manager'`, '"I am the API key manager"');
      await driver.key('Enter');
      await expectFocusOn(`el.getAttribute('aria-label') === 'API key'`, 'the key field');
      await driver.type(`valid-kevra-key-${Date.now()}`);
      await driver.screenshot('first-road-gate-key');
      await driver.expectAccessible('first-road-gate-key');
      await driver.key('Enter');
      if (driver.isDesktop) {
        // Validated by the native HTTP service and encrypted by the native command.
        await driver.waitFor(hasText('to add lenses'), LOAD_TIMEOUT_MS);
      } else {
        // A plain browser cannot encrypt a key: the refusal is shown and the
        // key stays in its field, then the row is stored as the window would.
        await driver.waitFor(`return !!document.querySelector('[role=dialog] [role=alert]')`, LOAD_TIMEOUT_MS);
        await expectFocusOn(`el.getAttribute('aria-label') === 'API key' && el.value !== ''`, 'the key field');
        await accountRest(standin).seedRows('integrations', [
          {
            user_id: userId,
            integration_type: 'api_key',
            integration_platform: 'kevra',
            api_key: 'x',
            is_active: true,
          },
        ]);
        await driver.reload();
        await driver.waitFor(hasText('to add lenses'), LOAD_TIMEOUT_MS);
      }
    });

    // The globe fills a row; the two others share the next one, the revenue
    // chart (with its table for screen readers) on the right, under the toolbar.
    it('adds three lenses, each taking the focus and scrolled into view', async () => {
      for (const [search, title] of [
        ['globe', 'The Globe'],
        ['total rev', 'Total Revenue'],
        ['over time', 'Revenue Over Time'],
      ]) {
        // A key pressed while the dashboard is still settling after its
        // load may go unheard, as it would for a person, who presses again
        // (only while no dialog has opened).
        for (let presses = 0; presses < 3; presses++) {
          await driver.key('/');
          const opened = await driver.waitFor(`return !!document.querySelector('[role=dialog]')`, 5_000).then(
            () => true,
            () => false,
          );
          if (opened) break;
        }
        await expectFocusOn(`el.getAttribute('aria-label') === 'Search lenses'`, 'the lens search');
        await driver.type(search);
        await driver.waitFor(`return document.querySelectorAll('[role=dialog] li button').length === 1`);
        await driver.key('Tab');
        await driver.key('Enter');
        await expectFocusOn(`el.matches('article[aria-label=${JSON.stringify(title)}]')`, `the new lens ${title}`);
      }
      await driver.waitFor(
        `return [...document.querySelectorAll('article.lens-container')].every((lens) => lens.dataset.lensState === 'ready')`,
        LOAD_TIMEOUT_MS,
      );
    });

    it("shows a chart column's tooltip when the keyboard reaches it", async () => {
      await tabTo(inLens('Revenue Over Time', `el.dataset.testid === 'deal-types-column'`), 'a month column');
      const focusedMonth = await driver.run<string>(`return document.activeElement.getAttribute('aria-label')`);
      const tooltip = await driver.waitFor<string>(
        `const tip = ${LENS('Revenue Over Time')}.querySelector('[role=tooltip][aria-hidden=false]'); return tip?.textContent ?? '';`,
      );
      expect(tooltip.startsWith(focusedMonth.split(':')[0])).toBe(true);
      await expectFocusOn(`el.dataset.testid === 'deal-types-column'`, 'the month column');
      await driver.screenshot('first-road-chart-tooltip');
    });

    it('scrolls only the lens area, leaving room under the last lens for the toolbar, at every size', async () => {
      for (const { width, height } of SIZES) {
        await driver.resize(width, height);
        const page = await driver.run<{
          height: number;
          width: number;
          innerHeight: number;
          innerWidth: number;
          scrolling: string[];
        }>(PAGE_SCROLL);
        expect(page, `${width} x ${height}`).toEqual({
          height,
          width,
          innerHeight: height,
          innerWidth: width,
          scrolling: [],
        });
        expect(await driver.run<string[]>(UNDER_TOOLBAR), `${width} x ${height}`).toEqual([]);
        await driver.screenshot(`first-road-lenses-end-${width}x${height}`);
      }
      await driver.run(`document.querySelector('[role=region][aria-label="Lens grid"]').scrollTop = 0; return true;`);
    });

    it('retypes a date range over the one a lens has, keeping its name and focus while it loads and fails', async () => {
      const title = 'Total Revenue';
      const first = busyRange();
      await retypeRange(title, first);
      await driver.key('Enter');
      await expectFocusOn(inLens(title, `el.getAttribute('aria-label') === 'date range'`), 'the date button');
      await driver.waitFor(lensIn(title, 'ready'), LOAD_TIMEOUT_MS);
      const firstDates = await driver.run<string>(`return ${longDate(first.start)} + ' - ' + ${longDate(first.end)}`);
      expect(await summaryOf(title)).toContain(firstDates);

      // The fields now hold the lens's range: typing replaces it. The reads
      // hang meanwhile, so the lens is seen loading.
      await standin.setSwitches([{ path: KEVRA_FETCH, hang: true }]);
      await retypeRange(title, APRIL_2024);
      await driver.screenshot('first-road-date-panel');
      await driver.expectAccessible('first-road-date-panel');
      await driver.key('Enter');
      await driver.waitFor(lensIn(title, 'loading'));
      await expectTitleAndRemove(title);
      await expectFocusOn(
        inLens(title, `el.getAttribute('aria-label') === 'date range'`),
        'the date button of the loading lens',
      );
      await showLens(title);
      await driver.screenshot('first-road-lens-loading');
      await standin.clearSwitches();
      await driver.waitFor(lensIn(title, 'ready'), LOAD_TIMEOUT_MS);
      const aprilDates = await driver.run<string>(
        `return ${longDate(APRIL_2024.start)} + ' - ' + ${longDate(APRIL_2024.end)}`,
      );
      expect(await summaryOf(title)).toContain(aprilDates);

      await standin.setSwitches([{ path: KEVRA_FETCH, status: 500 }]);
      await retypeRange(title, MAY_2024);
      await driver.key('Enter');
      await driver.waitFor(lensIn(title, 'error'), LOAD_TIMEOUT_MS);
      await expectTitleAndRemove(title);
      await showLens(title);
      await driver.screenshot('first-road-lens-error');
      await driver.expectAccessible('first-road-lens-error');
      await standin.clearSwitches();
      await new Promise((r) => setTimeout(r, FAILURE_THROTTLE_MS));
      await tabTo(inLens(title, `el.textContent.trim() === 'Retry'`), 'Retry');
      await driver.key('Enter');
      await driver.waitFor(lensIn(title, 'ready'), LOAD_TIMEOUT_MS);
    });

    it("steps through the globe's events by keyboard, each card shown near its marker where it can be seen", async () => {
      await driver.resize(1024, 700);
      await driver.waitFor(`return !!document.querySelector('[data-testid="globe-canvas"] canvas')`, LOAD_TIMEOUT_MS);
      await tabTo(`el.dataset.testid === 'globe-canvas'`, 'the globe', true);
      for (let step = 0; step < 3; step++) {
        await driver.key('Tab');
        await driver.waitFor(`return !!document.querySelector('[data-testid="globe-card"]')`);
        const placed = await driver.run<{ inGlobe: boolean; inArea: boolean; focusKept: boolean }>(`
          const card = document.querySelector('[data-testid="globe-card"]').getBoundingClientRect();
          const globe = document.querySelector('[data-testid="globe-canvas"]').getBoundingClientRect();
          const area = document.querySelector('[role=region][aria-label="Lens grid"]').getBoundingClientRect();
          const inside = (outer) => card.left >= outer.left - 1 && card.right <= outer.right + 1 && card.top >= outer.top - 1 && card.bottom <= outer.bottom + 1;
          return { inGlobe: inside(globe), inArea: inside(area), focusKept: document.activeElement.dataset.testid === 'globe-canvas' };`);
        expect(placed).toEqual({ inGlobe: true, inArea: true, focusKept: true });
      }
      await expectFocusOn(`el.dataset.testid === 'globe-canvas'`, 'the globe');
      await driver.screenshot('first-road-globe-card');
      await driver.expectAccessible('first-road-globe-card');
      await driver.key('Escape');
      await driver.waitFor(`return !document.querySelector('[data-testid="globe-card"]')`);
      await driver.resize(1700, 900);
    });

    it('shares the key on Enter and hands the focus to the new share', async () => {
      await tabTo(`el.matches('aside nav a[href^="/integrations"]')`, 'the Integrations link', true);
      await driver.key('Enter');
      await driver.waitFor(hasText('Manage my own API Key'), LOAD_TIMEOUT_MS);
      await tabTo(`el.textContent.trim() === 'Share Access'`, 'Share Access');
      await driver.key('Enter');
      await driver.key('Tab');
      await expectFocusOn(`el.getAttribute('aria-label') === 'Email address to share with'`, 'the share address');
      await driver.type(invitee);
      await driver.key('Enter');
      await expectFocusOn(
        `el.tagName === 'LI' && el.textContent.includes(${JSON.stringify(invitee)})`,
        'the new share',
      );
      await driver.screenshot('first-road-shared');
      await driver.expectAccessible('first-road-shared');
    });

    it('checks for updates, keeping the check button, and announces only an update this copy can install', async () => {
      await tabTo(`el.matches('aside nav a[href^="/settings"]')`, 'the Settings link', true);
      await driver.key('Enter');
      await driver.waitFor(hasText('Manage your account'), LOAD_TIMEOUT_MS);
      const card = `document.querySelector('section[aria-label="Updates"]')`;
      if (!driver.isDesktop) {
        // A plain browser does not update itself.
        expect(await driver.run(`return !!${card}`)).toBe(false);
        return;
      }
      const cardText = `${card}?.innerText ?? ''`;
      const cardSays = (text: string) => `return (${cardText}).includes(${JSON.stringify(text)});`;
      await tabTo(`el.textContent.trim() === 'Check for Updates'`, 'Check for Updates');
      await driver.key('Enter');
      await driver.waitFor(cardSays('You are on the latest version of Veltrano'));
      await expectFocusOn(`el.textContent.trim() === 'Check for Updates'`, 'the check button');
      await driver.screenshot('first-road-up-to-date');

      // A newer release in the feed, which this copy (a build, not an
      // installed release) cannot install itself.
      execFileSync(resolve(REPO_ROOT, 'standin/scripts/sign-update.sh'), [feedDir, '99.0.0'], { stdio: 'ignore' });
      await driver.key('Enter');
      await driver.waitFor(cardSays('New Version Available'));
      const text = await driver.run<string>(`return ${cardText};`);
      expect(text.split(NOT_INSTALLABLE)).toHaveLength(2);
      expect(text).not.toContain('Install Update & Restart');
      await expectFocusOn(`el.textContent.trim() === 'Check for Updates'`, 'the check button');
      await driver.screenshot('first-road-not-installable');

      // The banner checks when the frame appears: it stays away.
      const checks = (await standin.requests('/api/veltrano-shell/updates')).length;
      await driver.reload();
      await driver.waitFor(hasText('Total Revenue'), LOAD_TIMEOUT_MS);
      await expect
        .poll(async () => (await standin.requests('/api/veltrano-shell/updates')).length, { timeout: 10_000 })
        .toBeGreaterThan(checks);
      await new Promise((r) => setTimeout(r, 500));
      expect(await driver.run(hasText('An update is available'))).toBe(false);
    });
  });
}
