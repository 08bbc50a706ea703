// The cold seven-lens dashboard in Chromium over a year of 24,000 events, against the stand-in
// that keeps the account service's data in PostgreSQL and, side by side in the same run,
// against the stand-in as it was before, with its tables in memory. Each round opens the
// dashboard in a new tab (empty data caches; the lens list and the session in local storage)
// and times it until every lens shows its figures; the stand-in's request log shows what the
// page asked for, which must be the same requests for both.
//
// usage (from the repository root, after ./scripts/build.sh), with the earlier stand-in built
// outside the repository from the commit before the database (docs/performance.md says how):
//   INMEMORY_STANDIN_BIN=/tmp/veltrano-inmemory/build-standin/standin \
//   flock /tmp/veltrano-e2e.lock npx vitest run --config e2e/bench/vitest.config.mts account-database
//   ACCOUNT_DATABASE_ROUNDS=12 (same command) for more rounds; ACCOUNT_DATABASE_EVENTS=24000
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { median, medianInterval } from '../../scripts/bench/median-interval.mjs';
import { startStandin, type RunningStandin } from '../../web/test/standin';
import { launchChromium } from '../support/browser';
import { pageScripts } from '../support/page-driver';
import { ARTIFACTS_DIR, BUILD_DIR, REPO_ROOT } from '../support/paths';
import { DEFAULT_PORTS } from '../support/standin';
import { serveExport } from '../support/static-server';
import { seedUserWithKevra, signIn } from '../support/sign-in';
import { addLensAndWait, GLOBE, lensesLoaded, SIX_LENSES } from './dashboard-lenses';

const ROUNDS = Number(process.env.ACCOUNT_DATABASE_ROUNDS ?? 6);
const EVENTS = Number(process.env.ACCOUNT_DATABASE_EVENTS ?? 24000);
const LOAD_TIMEOUT_MS = 240_000;
const SUBJECTS = {
  postgres: resolve(BUILD_DIR, 'standin/standin'),
  memory: process.env.INMEMORY_STANDIN_BIN ?? '',
};
type Subject = keyof typeof SUBJECTS;

interface Measured {
  ms: number;
  requests: string[];
}

let work: string;
let dataset: string;
let site: { url: string; close: () => Promise<void> };
let browser: Browser;
let running: RunningStandin | undefined;

beforeAll(() => {
  if (!SUBJECTS.memory || !existsSync(SUBJECTS.memory))
    throw new Error(
      'INMEMORY_STANDIN_BIN must name the stand-in built before the account database (docs/performance.md)',
    );
  work = mkdtempSync(join(tmpdir(), 'veltrano-account-database-'));
  dataset = join(work, 'dataset.json');
  execFileSync('node', [join(REPO_ROOT, 'standin/scripts/gen-large-dataset.mjs'), dataset, String(EVENTS)], {
    stdio: 'inherit',
  });
});

afterAll(async () => {
  await running?.stop();
  await browser?.close();
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

function start(subject: Subject): Promise<RunningStandin> {
  return startStandin({
    bin: SUBJECTS[subject],
    dataset,
    ports: { ...DEFAULT_PORTS, updates: 'off' },
    certDir: join(BUILD_DIR, 'test-certs'),
  });
}

// A request as the page sent it, with what differs from run to run (the user's ids, the
// current instant) written as placeholders.
function canonical(entry: { method: string; path: string; query: string; body: unknown }, ids: string[]): string {
  let text = `${entry.method} ${entry.path}?${decodeURIComponent(entry.query)} ${JSON.stringify(entry.body ?? '')}`;
  for (const [i, id] of ids.entries()) text = text.split(id).join(`<id${i}>`);
  return text.replace(/\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z/g, '<now>');
}

async function measure(subject: Subject, round: number): Promise<Measured> {
  running = await start(subject);
  const standin = running;
  const email = `database.${subject}.${round}.${Date.now()}@example.com`;
  const userId = await seedUserWithKevra(standin, email);
  const context = await browser.newContext({ viewport: { width: 1700, height: 900 } });
  try {
    // Once, not timed: sign in and put the seven lenses on the dashboard (kept in local storage).
    const setup = await context.newPage();
    await setup.goto(`${site.url}/`);
    await signIn(pageScripts(setup), standin, email);
    for (const [i, name] of [...SIX_LENSES, GLOBE].entries()) await addLensAndWait(pageScripts(setup), name, i + 1);
    await setup.close();

    // Timed: the dashboard in a new tab, its data caches empty.
    await standin.control('DELETE', 'requests');
    const page = await context.newPage();
    const started = performance.now();
    await page.goto(`${site.url}/dashboard/`);
    await pageScripts(page).waitFor(lensesLoaded(7), LOAD_TIMEOUT_MS);
    const ms = performance.now() - started;
    const log: Array<{ method: string; path: string; query: string; body: unknown }> = await standin.control(
      'GET',
      'requests?listener=account',
    );
    const requests = log
      .filter((r) => r.method !== 'OPTIONS' && !r.path.startsWith('/__standin'))
      .map((r) => canonical(r, [userId]))
      .sort();
    await page.close();
    return { ms, requests };
  } finally {
    await context.close();
    await standin.stop();
    running = undefined;
  }
}

it(
  'fills the cold seven-lens dashboard as fast with its data in PostgreSQL as in memory',
  async () => {
    site = await serveExport(0);
    browser = await launchChromium();
    const rounds: Array<Record<Subject, Measured>> = [];
    for (let round = 0; round < ROUNDS; round++) {
      const order: Subject[] = round % 2 ? ['postgres', 'memory'] : ['memory', 'postgres'];
      const measured = {} as Record<Subject, Measured>;
      for (const subject of order) measured[subject] = await measure(subject, round);
      rounds.push(measured);
      console.log(
        `round ${round + 1}: memory ${measured.memory.ms.toFixed(0)} ms (${measured.memory.requests.length} requests), ` +
          `postgres ${measured.postgres.ms.toFixed(0)} ms (${measured.postgres.requests.length} requests)`,
      );
    }
    const ratios = rounds.map((r) => r.postgres.ms / r.memory.ms);
    const interval = medianInterval(ratios);
    const summary = {
      events: EVENTS,
      rounds: rounds.map((r) => ({
        memoryMs: r.memory.ms,
        postgresMs: r.postgres.ms,
        memoryRequests: r.memory.requests.length,
        postgresRequests: r.postgres.requests.length,
      })),
      medianMemoryMs: median(rounds.map((r) => r.memory.ms)),
      medianPostgresMs: median(rounds.map((r) => r.postgres.ms)),
      ratio: median(ratios),
      interval,
    };
    console.log(
      `postgres / memory: ${summary.ratio.toFixed(3)}` +
        (interval ? ` (95 % interval ${interval.low.toFixed(3)}-${interval.high.toFixed(3)})` : '') +
        `; medians ${summary.medianMemoryMs.toFixed(0)} and ${summary.medianPostgresMs.toFixed(0)} ms`,
    );
    writeFileSync(join(ARTIFACTS_DIR, 'account-database-bench.json'), JSON.stringify(summary, null, 2));
    // The same requests against both. How often the page repeats a request whose answer it caches
    // (the mapping functions, when two lenses ask before the first answer is kept) depends on
    // timing, so the number of each kind may differ by a few.
    for (const r of rounds) expect([...new Set(r.postgres.requests)]).toEqual([...new Set(r.memory.requests)]);
  },
  ROUNDS * 2 * (LOAD_TIMEOUT_MS + 120_000),
);
