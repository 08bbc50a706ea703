// Memory of the full dashboard in the desktop window against the same
// dashboard in Chromium's app window, both under Xvfb on the test display:
// a user signed in against the stand-in's demo data with all seven lens
// types, the globe scrolled into view and settled. PSS and RSS are summed
// over each program's whole process tree (the host with WebKit's web and
// network processes; Chromium's browser, zygotes, renderer, GPU, utility and
// crash-handler processes) 5 s after the globe has settled. Rounds alternate
// which program goes first; the figures are medians over the rounds, with
// each round's figures.
//
// usage (from the repository root, after ./scripts/build.sh):
//   flock /tmp/veltrano-e2e.lock npx vitest run --config e2e/bench/vitest.config.mts dashboard-memory
//   DASHBOARD_MEMORY_ROUNDS=5 (same command) for more rounds
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { median } from '../../scripts/bench/median-interval.mjs';
import { treeMemory, type ProcessMemory } from '../../scripts/bench/processes.mjs';
import { DesktopApp } from '../support/desktop-app';
import { pageScripts } from '../support/page-driver';
import { scrollLensIntoView } from '../support/geography-page';
import { ARTIFACTS_DIR, REPO_ROOT } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { serveExport } from '../support/static-server';
import { seedUserWithKevra, signIn } from '../support/sign-in';
import { openAppWindow } from './chromium-app-window';
import { addLensAndWait, GLOBE, pause, settleGlobe, SIX_LENSES, type PageScripts } from './dashboard-lenses';

const ROUNDS = Number(process.env.DASHBOARD_MEMORY_ROUNDS ?? 3);
const SETTLE_MS = 5_000;
const WINDOW = JSON.parse(readFileSync(join(REPO_ROOT, 'native', 'config', 'app.json'), 'utf8')).app.windows[0];

interface Measured {
  rssMiB: number;
  pssMiB: number;
  processes: number;
  byProcess: ProcessMemory[];
  viewport: string;
}

const VIEWPORT = 'return `${innerWidth} x ${innerHeight}`';

let standin: Standin;
let site: { url: string; close: () => Promise<void> };
let users = 0;
// The program being measured, ended by afterAll too when the test runs out of time.
let closeOpen: (() => Promise<void>) | undefined;

async function newUser(): Promise<string> {
  const email = `memory.${Date.now()}.${++users}@example.com`;
  await seedUserWithKevra(standin, email);
  return email;
}

async function buildDashboard(page: PageScripts): Promise<void> {
  for (const [i, name] of [...SIX_LENSES, GLOBE].entries()) await addLensAndWait(page, name, i + 1);
  await page.run(scrollLensIntoView(GLOBE));
  await settleGlobe(page);
}

function screenshot(name: string): void {
  const display = process.env.VELTRANO_TEST_DISPLAY!;
  execFileSync('/usr/bin/import', [
    '-display',
    display,
    '-window',
    'root',
    join(ARTIFACTS_DIR, `dashboard-memory-${name}.png`),
  ]);
}

async function desktopWindow(round: number): Promise<Measured> {
  const email = await newUser();
  const app = await DesktopApp.start();
  closeOpen = () => app.quit();
  try {
    await signIn(app, standin, email);
    await buildDashboard(app);
    await pause(SETTLE_MS);
    const measured = { ...treeMemory(app.pid, { home: app.home }), viewport: await app.run<string>(VIEWPORT) };
    if (round === 0) screenshot('desktop');
    return measured;
  } finally {
    closeOpen = undefined;
    await app.quit();
  }
}

async function chromiumWindow(round: number): Promise<Measured> {
  const email = await newUser();
  const window = await openAppWindow(`${site.url}/`, WINDOW);
  closeOpen = () => window.close();
  try {
    await window.page.goto(`${site.url}/`);
    await signIn(pageScripts(window.page), standin, email);
    await buildDashboard(window);
    const viewport = await window.run<string>(VIEWPORT);
    // Let go of the page first, so that the debugging session's own memory
    // is not counted: the window is then as a user has it.
    await window.detach();
    await pause(SETTLE_MS);
    const measured = { ...treeMemory(window.pid, { home: window.home }), viewport };
    if (round === 0) screenshot('chromium');
    return measured;
  } finally {
    closeOpen = undefined;
    await window.close();
  }
}

beforeAll(async () => {
  standin = await startStandin();
  site = await serveExport(3100);
}, 60_000);

afterAll(async () => {
  await closeOpen?.();
  await site?.close();
  await standin?.stop();
});

it(
  'measures the seven-lens dashboard in the desktop window and in Chromium',
  async () => {
    const rounds: { desktop: Measured; chromium: Measured }[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const measured: Partial<(typeof rounds)[number]> = {};
      // Alternate which goes first, so that neither always meets the other's leftovers.
      const order = round % 2 === 0 ? (['desktop', 'chromium'] as const) : (['chromium', 'desktop'] as const);
      for (const subject of order) {
        measured[subject] = subject === 'desktop' ? await desktopWindow(round) : await chromiumWindow(round);
        const m = measured[subject]!;
        const largest = m.byProcess
          .slice(0, 4)
          .map((p) => `${p.name} ${p.pssMiB.toFixed(0)}`)
          .join(', ');
        console.log(
          `round ${round + 1} ${subject}: RSS ${m.rssMiB.toFixed(0)} MiB, PSS ${m.pssMiB.toFixed(0)} MiB (largest: ${largest}), ${m.processes} processes, page ${m.viewport}`,
        );
      }
      rounds.push(measured as (typeof rounds)[number]);
    }

    const rows = (['pssMiB', 'rssMiB'] as const).map((field) => ({
      figure: field === 'pssMiB' ? 'PSS over the process tree' : 'RSS over the process tree',
      desktop: median(rounds.map((r) => r.desktop[field])),
      chromium: median(rounds.map((r) => r.chromium[field])),
      ratio: median(rounds.map((r) => r.desktop[field] / r.chromium[field])),
      rounds: rounds.map((r) => ({
        desktop: r.desktop[field],
        chromium: r.chromium[field],
        ratio: r.desktop[field] / r.chromium[field],
      })),
    }));
    const lines = rows.map(
      (row) =>
        `${row.figure.padEnd(27)} desktop ${row.desktop.toFixed(0).padStart(5)} MiB   chromium ${row.chromium.toFixed(0).padStart(5)} MiB   ` +
        `desktop / chromium ${row.ratio.toFixed(3)}   [${row.rounds.map((r) => r.ratio.toFixed(3)).join(', ')}]`,
    );
    console.log(
      `\nSeven-lens dashboard, globe in view, ${ROUNDS} rounds (medians; the ratio is the median of the rounds' ratios [each round]):\n${lines.join('\n')}`,
    );
    writeFileSync(join(ARTIFACTS_DIR, 'dashboard-memory.json'), JSON.stringify({ rows, rounds }, null, 2));
    expect(rounds).toHaveLength(ROUNDS);
  },
  ROUNDS * 600_000,
);
