import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { NO_FILTERS, signInAnalytics, type ExpectedFigures, type LensFilterInput } from './app-analytics';
import type { PageDriver } from './page-driver';
import { signIn } from './sign-in';
import { startStandin, type Standin } from './standin';

// A user's dashboard end to end against the stand-in's demo data, written
// once for the desktop window and for Chromium: the four revenue lenses, their
// figures against the application's own analytics, filters, pins, a reload,
// Refresh, the loading, error and empty states, and Clear.

const LENS_NAMES = ['Total Revenue', 'Revenue Over Time', 'Revenue per Artist', 'Top Artists'];
const KEVRA_FETCH = '/functions/v1/kevra-fetch';
const FAILURE_THROTTLE_MS = 5_000; // a failed read is not asked again for this long
// Below the test's own limit, so that a wait that runs out says what it waited for.
const LOAD_TIMEOUT_MS = 30_000;

interface LensView {
  state: 'lens' | 'loading' | 'error' | 'empty';
  text: string;
  title: string | null;
  headline: string | null;
  dateActive: boolean;
  statusActive: boolean;
  summary: string | null;
  marks: string[];
  footer: string | null;
  chips: { name: string; pressed: boolean }[];
  rows: { name: string; pressed: boolean }[];
}

// Page scripts. A lens is a cell of the grid, in list order.
const CELL_LIST = `[...(document.querySelector('div.grid.grid-cols-2')?.children ?? [])]`;
const CELLS = `const cells = ${CELL_LIST};`;
const cell = (index: number) =>
  `${CELLS} const cell = cells[${index}]; if (!cell) throw new Error('no lens ${index}');`;
const clickIn = (index: number, selector: string) => `${cell(index)}
  const target = cell.querySelector(${JSON.stringify(selector)});
  if (!target) return false;
  target.click();
  return true;`;
const clickTextIn = (scope: string, text: string) => `${scope}
  const target = [...root.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)} && !b.disabled);
  if (!target) return false;
  target.click();
  return true;`;
const clickButtonIn = (index: number, text: string) => clickTextIn(`${cell(index)} const root = cell;`, text);
const clickLabelled = (label: string) => `
  const target = document.querySelector('button[aria-label=${JSON.stringify(label)}]');
  if (!target) return false;
  target.click();
  return true;`;
const SAVE_FAILED = 'Failed to save your lens layout. Retrying...';
const SAVE_NOTICE = `[...document.querySelectorAll('[role=alert]')].find((alert) => alert.textContent.includes(${JSON.stringify(SAVE_FAILED)}))`;
const EMPTY_HINT = `return ${CELL_LIST}.length === 0 && document.body.textContent.includes('to add lenses');`;
const ROSTER_ROWS = 'ul > li > button[aria-pressed]';
const DIALOG = `document.querySelector('[role=dialog][aria-label="Add lens"]')`;
const chooseLensType = (name: string) => `
  const entry = [...${DIALOG}.querySelectorAll('li button')].find((b) => b.querySelector('.font-black-han')?.textContent === ${JSON.stringify(name)});
  entry?.click();
  return !!entry;`;

const READ_LENSES = `${CELLS}
  return cells.map((cell) => {
    const text = (selector) => cell.querySelector(selector)?.textContent.trim() ?? null;
    const summary = [...cell.querySelectorAll('span')].find((s) => s.textContent === 'Deal Status')?.parentElement ?? null;
    const pressed = (selector) => [...cell.querySelectorAll(selector)].map((b) => ({ name: b.textContent.trim(), pressed: b.getAttribute('aria-pressed') === 'true' }));
    const content = cell.textContent;
    return {
      state: { ready: 'lens', loading: 'loading', error: 'error', empty: 'empty' }[cell.dataset.lensState],
      text: content,
      title: text('h3.gradient-text'),
      headline: text('.amount-xl'),
      dateActive: cell.querySelector('button[aria-label="date range"]')?.className.includes('text-blue-400') ?? false,
      statusActive: cell.querySelector('button[aria-label="deal status"]')?.className.includes('text-blue-400') ?? false,
      summary: summary?.textContent ?? null,
      marks: summary ? [...summary.querySelectorAll('[data-status]')].map((m) => m.dataset.status) : [],
      footer: [...cell.querySelectorAll('p')].find((p) => p.textContent.startsWith('DATASET: '))?.textContent ?? null,
      chips: pressed('.scrollbar-hide button[aria-pressed]'),
      rows: [...cell.querySelectorAll('${ROSTER_ROWS}')].map((b) => ({
        name: b.querySelector('.truncate')?.textContent ?? '', pressed: b.getAttribute('aria-pressed') === 'true' })),
    };
  });`;

// The day, month and year digits of a YYYY-MM-DD date, in the panel's typing order.
const typedDate = (date: string) => date.slice(8, 10) + date.slice(5, 7) + date.slice(0, 4);
const dateText = (year: number, month: number, day: number) =>
  `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;

// The previous and the current month: the demo data always has events there.
function busyRange(): { startDate: string; endDate: string } {
  const now = new Date();
  const previous = new Date(now.getFullYear(), now.getMonth() - 1, 1);
  const lastDay = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  return {
    startDate: dateText(previous.getFullYear(), previous.getMonth() + 1, 1),
    endDate: dateText(now.getFullYear(), now.getMonth() + 1, lastDay),
  };
}
// A month of the demo data that never holds an event.
const EMPTY_RANGE = { startDate: '2024-04-01', endDate: '2024-04-30' };

export function dashboardScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let driver: PageDriver;
    let analytics: Awaited<ReturnType<typeof signInAnalytics>>;
    const email = `dashboard.${process.pid}.${Date.now()}@example.com`;
    const range = busyRange();
    const filtered: LensFilterInput = { ...range, statuses: ['confirmed', 'option'] };
    const dated: LensFilterInput = { ...range, statuses: [] };
    let pins = { time: [] as number[], roster: [] as number[] };
    let expected: ExpectedFigures;

    const lenses = () => driver.run<LensView[]>(READ_LENSES);
    // Every lens shown with its figures (or in the given state).
    const waitForLenses = (state: LensView['state'] = 'lens') =>
      driver.waitFor(
        `${READ_LENSES.replace('return cells.map', 'const views = cells.map')}
        return views.length === 4 && views.every((v) => v.state === ${JSON.stringify(state)});`,
        LOAD_TIMEOUT_MS,
      );
    // Waits for the four headlines (a lens may still be between its filter change
    // and its load), then compares what the lenses show.
    const expectFigures = async (figures: ExpectedFigures) => {
      const headlines = [figures.totals, figures.dealTypes, figures.time, figures.roster].map((lens) => lens.headline);
      await driver
        .waitFor(
          `${CELLS} return JSON.stringify(cells.map((c) => c.querySelector('.amount-xl')?.textContent ?? null)) === ${JSON.stringify(JSON.stringify(headlines))}`,
        )
        .catch(() => undefined); // the comparisons below say what differs
      const [totals, dealTypes, time, roster] = await lenses();
      expect(totals.headline).toBe(figures.totals.headline);
      expect(totals.text).toContain(`${figures.totals.eventsCount} events`);
      expect(dealTypes.headline).toBe(figures.dealTypes.headline);
      expect(time.headline).toBe(figures.time.headline);
      const count = figures.time.seriesNames.length;
      expect(time.text).toContain(`Net Revenue (Selected Artists) | ${count} ${count === 1 ? 'artist' : 'artists'}`);
      expect(roster.headline).toBe(figures.roster.headline);
    };
    const setDateRange = async (index: number, start: string, end: string, shot?: string) => {
      await driver.waitFor(clickIn(index, 'button[aria-label="date range"]'));
      // The fields start from the lens's dates: empty them as a user would before typing.
      await driver.waitFor(`${cell(index)}
        const fields = [...cell.querySelectorAll('input[inputmode=numeric]')];
        if (fields.length !== 6) return false;
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
        for (const field of fields) { setValue.call(field, ''); field.dispatchEvent(new Event('input', { bubbles: true })); }
        fields[0].focus();
        return document.activeElement === fields[0];`);
      await driver.type(typedDate(start) + typedDate(end));
      await driver.waitFor(
        `return document.activeElement?.getAttribute('aria-label') === 'End year' && document.activeElement.value === ${JSON.stringify(end.slice(0, 4))}`,
      );
      if (shot) {
        // Where the page is not composited (WebKit without a GPU) there is no
        // backdrop blur: the panel carries a dense tint instead, and only there.
        const { composited, background } = await driver.run<{ composited: boolean; background: string }>(`${cell(index)}
          const panel = cell.querySelector('input[aria-label="Start day"]').closest('.frosted-panel');
          return { composited: matchMedia('(-webkit-transform-3d)').matches, background: getComputedStyle(panel).backgroundColor };`);
        expect(background === 'rgba(24, 24, 27, 0.97)').toBe(!composited);
        await driver.screenshot(shot);
        await driver.expectAccessible(shot);
      }
      await driver.key('Enter');
      await driver.waitFor(`${cell(index)} return !cell.querySelector('input[aria-label="Start day"]');`);
    };
    const retitle = async (index: number, title: string) => {
      await driver.waitFor(clickIn(index, 'button[aria-label="Edit title"]'));
      await driver.waitFor(
        `${cell(index)} const field = cell.querySelector('input[placeholder="Lens title"]'); field?.select(); return document.activeElement === field;`,
      );
      await driver.type(title);
      await driver.key('Enter');
      // The key reaches the page on its own time: the field closes once it has.
      await driver.waitFor(`${cell(index)} return !cell.querySelector('input[placeholder="Lens title"]');`);
    };
    // The lens area scrolls on its own; a shot of the whole dashboard takes its top and its end.
    const scrollLenses = (top: number) =>
      driver.run(`document.querySelector('div.grid.grid-cols-2').parentElement.scrollTop = ${top}; return true;`);
    const shootDashboard = async (name: string, withEnd = true) => {
      await scrollLenses(0);
      await driver.screenshot(name);
      if (!withEnd) return;
      await scrollLenses(100_000);
      await driver.screenshot(`${name}-end`);
      await scrollLenses(0);
    };
    const expectedNow = (filters: { totals: LensFilterInput; others: LensFilterInput }) =>
      analytics.figures(filters, pins);
    const distinctKevraFetches = async () => {
      const bodies = (await standin.requests(KEVRA_FETCH)).map((request) => JSON.stringify(request.body));
      expect(bodies.length).toBeGreaterThan(0);
      expect(bodies.filter((body, i) => bodies.indexOf(body) !== i)).toEqual([]);
      return bodies.length;
    };

    beforeAll(async () => {
      standin = await startStandin();
      driver = await openDriver();
    }, LOAD_TIMEOUT_MS);
    afterAll(async () => {
      await driver?.close();
      analytics?.stop();
      await standin?.stop();
    });

    it('signs a user with a KEVRA integration in and shows the empty-dashboard hint', async () => {
      await signIn(driver, standin, email, {
        newUser: true,
        atStep: (step) => driver.expectAccessible(`sign-in-${step}-step`),
      });
      // A new user has no KEVRA integration yet: the gate asks for one.
      await driver.waitFor(`return document.body.innerText.includes('Connect Integration')`, LOAD_TIMEOUT_MS);
      await driver.expectAccessible('integrations-dialog');

      // The integration row goes in through the account service's REST API
      // with the user's own session, as a second sign-in of the same address.
      analytics = await signInAnalytics(standin, email);
      await analytics.addKevraIntegration();
      await driver.run(`setTimeout(() => location.reload(), 0); return true;`);
      await driver.waitFor(EMPTY_HINT, LOAD_TIMEOUT_MS);
      expect(await driver.run(`return !!document.querySelector('button[aria-label="Refresh"]')`)).toBe(false);
      await driver.screenshot('dashboard-empty');
      await driver.expectAccessible('dashboard-empty');
    });

    it('adds each of the four revenue lenses through "/" and the add-lens dialog', async () => {
      await driver.key('/');
      await driver.waitFor(`return document.activeElement === ${DIALOG}?.querySelector('input')`);
      await driver.type('top');
      await driver.waitFor(`return ${DIALOG}.querySelector('input').value === 'top'`);
      const listed = `return [...${DIALOG}.querySelectorAll('li .font-black-han')].map((s) => s.textContent)`;
      await driver.waitFor(`${listed.replace('return ', 'const names = ')}; return names.length === 2;`);
      expect(await driver.run(listed)).toEqual(['Revenue per Artist', 'Top Artists']);
      await driver.screenshot('add-lens-dialog');
      await driver.expectAccessible('add-lens-dialog');
      await driver.key('Escape');
      await driver.waitFor(`return !${DIALOG}`);

      for (const [index, lensName] of LENS_NAMES.entries()) {
        await driver.key('/');
        await driver.waitFor(`return !!${DIALOG}`);
        await driver.waitFor(chooseLensType(lensName));
        await driver.waitFor(`return !${DIALOG} && ${CELL_LIST}.length === ${index + 1}`);
      }
      await waitForLenses();
      expect((await lenses()).map((lens) => lens.title)).toEqual(LENS_NAMES);
    });

    it("shows the figures that the analytics compute for each lens's own period", async () => {
      expected = await expectedNow({ totals: NO_FILTERS, others: NO_FILTERS });
      await expectFigures(expected);
      const [, dealTypes, time, roster] = await lenses();
      expect(dealTypes.footer).toBe(`DATASET: ${expected.dealTypes.labels.join(', ')}`);
      expect(time.chips.map((chip) => chip.name).sort()).toEqual(expected.time.projects.map((p) => p.name).sort());
      expect(roster.rows.map((row) => row.name)).toEqual(expected.roster.items.slice(0, 5).map((item) => item.artist));
      await shootDashboard('dashboard-four-lenses');
      await driver.expectAccessible('dashboard-four-lenses');
    });

    it("reaches a lens's filter panel by keyboard, with a visible focus ring, and Escape gives the focus back", async () => {
      const focused = `const el = document.activeElement; return el ? { label: el.getAttribute('aria-label'), ring: getComputedStyle(el).outlineStyle } : null;`;
      await driver.run(`${cell(0)} cell.querySelector('button[aria-label="Edit title"]').focus(); return true;`);
      await driver.key('Tab');
      await driver.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'date range'`);
      expect(await driver.run(focused)).toEqual({ label: 'date range', ring: 'solid' });
      await driver.screenshot('focus-ring');
      await driver.key('Enter');
      await driver.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Start day'`);
      await driver.key('Escape');
      await driver.waitFor(
        `${cell(0)} return !cell.querySelector('input[aria-label="Start day"]') && document.activeElement?.getAttribute('aria-label') === 'date range';`,
      );
    });

    it('takes a date range from the date panel, a status filter from the status panel and a new title', async () => {
      for (const index of [0, 1, 2, 3])
        await setDateRange(index, range.startDate, range.endDate, index === 0 ? 'date-panel' : undefined);
      await driver.waitFor(clickIn(0, 'button[aria-label="deal status"]'));
      for (const status of ['Confirmed', 'Option']) await driver.waitFor(clickButtonIn(0, status));
      await shootDashboard('status-panel', false);
      await driver.expectAccessible('status-panel');
      await driver.waitFor(clickButtonIn(0, 'Apply'));
      // A new filter shows the loading state in place of the lens's body, under its header.
      await waitForLenses();

      await retitle(0, '  Booked Revenue ');

      await waitForLenses();
      expected = await expectedNow({ totals: filtered, others: dated });
      await expectFigures(expected);
      const views = await lenses();
      expect(views[0].title).toBe('Booked Revenue');
      expect(views[0].marks).toEqual(['confirmed', 'option']);
      expect(views.map((v) => [v.dateActive, v.statusActive])).toEqual([
        [true, true],
        [true, false],
        [true, false],
        [true, false],
      ]);
      const longDate = (date: string) =>
        `new Date(${Number(date.slice(0, 4))}, ${Number(date.slice(5, 7)) - 1}, ${Number(date.slice(8, 10))}).toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' })`;
      const dates = await driver.run<string>(
        `return ${longDate(range.startDate)} + ' - ' + ${longDate(range.endDate)}`,
      );
      for (const view of views) {
        expect(view.summary).toContain(dates);
        expect(view.footer).toBe(`DATASET: ${expected.dealTypes.labels.join(', ')}`);
      }
    });

    it('pins an artist in the time lens and one in the roster', async () => {
      const artist = expected.time.projects[1];
      await driver.waitFor(clickButtonIn(2, artist.name));
      await driver.waitFor(`${cell(2)} return cell.textContent.includes('| 1 artist')`, LOAD_TIMEOUT_MS);
      const rosterArtist = expected.roster.items[2];
      await driver.waitFor(`${cell(3)} const row = [...cell.querySelectorAll('${ROSTER_ROWS}')]
        .find((b) => b.querySelector('.truncate')?.textContent === ${JSON.stringify(rosterArtist.artist)}); row?.click(); return !!row;`);
      pins = { time: [artist.id], roster: [rosterArtist.projectId] };
      expected = await expectedNow({ totals: filtered, others: dated });
      expect(expected.time.seriesNames).toEqual([artist.name]);
      await waitForLenses();
      await expectFigures(expected);
      const [, , time, roster] = await lenses();
      expect(time.chips.filter((chip) => chip.pressed).map((chip) => chip.name)).toEqual([artist.name]);
      expect(roster.rows).toEqual([{ name: rosterArtist.artist, pressed: true }]);
      await shootDashboard('pinned');
    });

    it('says when the lens layout cannot be stored, and stores it once it can', async () => {
      const allowSaves = await driver.failStorage();
      try {
        await retitle(0, 'Booked Revenue Kept');
        await driver.waitFor(`return !!${SAVE_NOTICE}`);
        await driver.screenshot('layout-save-failed');
      } finally {
        await allowSaves();
      }
      // A retry stores the list; the reload below finds the new title.
      await driver.waitFor(`return !${SAVE_NOTICE}`, LOAD_TIMEOUT_MS);
      expect((await lenses())[0].title).toBe('Booked Revenue Kept');
    });

    it('finds lenses, titles, filters and pins as they were after a reload, asking each agency read once', async () => {
      const before = await lenses();
      await standin.clearRequests();
      await driver.reload();
      await waitForLenses();
      const after = await lenses();
      const kept = (views: LensView[]) =>
        views.map(({ title, headline, summary, marks, dateActive, statusActive, footer, chips, rows }) => ({
          title,
          headline,
          summary,
          marks,
          dateActive,
          statusActive,
          footer,
          pinned: chips.filter((c) => c.pressed),
          rows,
        }));
      expect(kept(after)).toEqual(kept(before));
      await expectFigures(expected);
      const count = await distinctKevraFetches();
      console.info(`kevra-fetch requests of one load with four lenses on one range: ${count}, all distinct`);
    });

    it('Refresh fetches every lens again, each agency read once', async () => {
      await standin.clearRequests();
      await driver.waitFor(clickLabelled('Refresh'));
      expect(
        await driver.run(`return !!document.querySelector('button[aria-label="Refresh"] [aria-label="Refreshing"]')`),
      ).toBe(true);
      await driver.waitFor(`return !document.querySelector('[aria-label="Refreshing"]')`);
      await waitForLenses();
      await expectFigures(expected);
      await distinctKevraFetches();
    });

    it('computes a lens on another range within months already read without asking the agency again', async () => {
      const [year, month] = [Number(range.startDate.slice(0, 4)), Number(range.startDate.slice(5, 7))];
      const firstMonthEnd = dateText(year, month, new Date(year, month, 0).getDate());
      await standin.clearRequests();
      await setDateRange(1, range.startDate, firstMonthEnd);
      await waitForLenses();
      await setDateRange(1, range.startDate, range.endDate);
      await waitForLenses();
      await expectFigures(expected);
      expect(await standin.requests(KEVRA_FETCH)).toEqual([]);
    });

    it('shows every lens loading while the agency reads hang', async () => {
      await standin.setSwitches([{ path: KEVRA_FETCH, hang: true }]);
      await driver.waitFor(clickLabelled('Refresh'));
      await waitForLenses('loading');
      await shootDashboard('state-loading', false);
      await driver.expectAccessible('state-loading');
      await standin.clearSwitches(); // releases the held requests
      await waitForLenses();
      await expectFigures(expected);
    });

    it('shows the server error of a failing read and recovers on Retry', async () => {
      await standin.setSwitches([{ path: KEVRA_FETCH, status: 500 }]);
      await driver.waitFor(clickLabelled('Refresh'));
      await waitForLenses('error');
      for (const view of await lenses()) {
        expect(view.text).toContain('Server error');
        expect(view.text).toContain('The server encountered an error. Please try again.');
      }
      await shootDashboard('state-error', false);
      await driver.expectAccessible('state-error');
      await standin.clearSwitches();
      await new Promise((r) => setTimeout(r, FAILURE_THROTTLE_MS));
      for (const index of [0, 1, 2, 3]) await driver.waitFor(clickButtonIn(index, 'Retry'));
      await waitForLenses();
      await expectFigures(expected);
    });

    it('shows empty figures for a range without events', async () => {
      for (const index of [0, 1, 2, 3]) await setDateRange(index, EMPTY_RANGE.startDate, EMPTY_RANGE.endDate);
      await waitForLenses();
      const empty = { ...EMPTY_RANGE, statuses: [] };
      const figures = await expectedNow({ totals: { ...empty, statuses: filtered.statuses }, others: empty });
      expect(figures.totals).toEqual({ headline: '€0', eventsCount: 0 });
      await expectFigures(figures);
      expect((await lenses())[3].rows).toEqual([]);
      await shootDashboard('state-no-data');
      await driver.expectAccessible('state-no-data');
    });

    it('Clear removes every lens for good', async () => {
      await driver.waitFor(clickLabelled('Clear'));
      await driver.waitFor(EMPTY_HINT);
      expect(await driver.run(`return !!document.querySelector('button[aria-label="Refresh"]')`)).toBe(false);
      await driver.reload();
      await driver.waitFor(EMPTY_HINT, LOAD_TIMEOUT_MS);
    });
  });
}
