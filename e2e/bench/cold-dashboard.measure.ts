// The cold seven-lens dashboard at a distance: the desktop window against
// Chromium's app window, both under Xvfb, with the account service (the
// stand-in on a generated year of 24,000 events) behind a proxy that delays
// every byte a fixed time each way (and a new connection's first bytes one
// more round trip). Per pair and distance each program starts once more on a
// profile where a user is signed in with all seven lens types: the page's
// scripts, the session's restore and every lens's reads happen cold, in a
// fresh program with no connection open. A document-start script in both
// notes when all seven lenses show their figures (time from the page's own
// time origin). Each request's start and end come from the page's resource
// timing in Chromium and from the proxy in the window, where the account
// service's requests go through the shell's HTTP service, which resource
// timing does not see (the proxy notes them as the client saw them).
//
// usage (from the repository root, after ./scripts/build.sh):
//   flock /tmp/veltrano-e2e.lock npx vitest run --config e2e/bench/vitest.config.mts cold-dashboard
//   COLD_DASHBOARD_PAIRS=6 COLD_DASHBOARD_DELAYS=0,40,100 COLD_DASHBOARD_EVENTS=24000 (the defaults)
//   over HTTPS: scripts/bench/cold-dashboard-https.sh (builds the variant that reaches the service over TLS)
import { execFileSync } from 'node:child_process';
import { X509Certificate, createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { median, medianInterval } from '../../scripts/bench/median-interval.mjs';
import { startStandin, type RunningStandin } from '../../web/test/standin';
import { DesktopApp } from '../support/desktop-app';
import { pageScripts } from '../support/page-driver';
import { BUILD_DIR, REPO_ROOT, ARTIFACTS_DIR } from '../support/paths';
import { DEFAULT_PORTS } from '../support/standin';
import { serveExport } from '../support/static-server';
import { seedUserWithKevra, signIn } from '../support/sign-in';
import { openAppWindow } from './chromium-app-window';
import { addLensAndWait, GLOBE, pause, SIX_LENSES, type PageScripts } from './dashboard-lenses';
import { startDelayProxy, type DelayProxy } from './delay-proxy';
import {
  connectionFigures,
  countBy,
  inFlight,
  quantile,
  requestKind,
  type ConnectionFigures,
  type InFlight,
  type PageRequest,
} from './request-timeline';

const PAIRS = Number(process.env.COLD_DASHBOARD_PAIRS ?? 6);
const DELAYS = (process.env.COLD_DASHBOARD_DELAYS ?? '0,40,100').split(',').map(Number);
const EVENTS = Number(process.env.COLD_DASHBOARD_EVENTS ?? 24000);
// The variant built to reach the account service over HTTPS (see scripts/bench/cold-dashboard-https.sh).
const TLS = process.env.COLD_DASHBOARD_TLS === '1';
const EXPORT_DIR = process.env.COLD_DASHBOARD_EXPORT ?? resolve(REPO_ROOT, 'out');
const ACCOUNT_ORIGIN = `${TLS ? 'https' : 'http'}://127.0.0.1:${DEFAULT_PORTS.account}`;
// The stand-in listens here; the proxy takes the port the export was built to reach.
const STANDIN_PORT = 18341;
const LENS_COUNT = SIX_LENSES.length + 1;
const RUN_LIMIT_MS = 180_000;
// The dashboard counts as settled once no request has been in flight or started for this long.
const QUIET_MS = 3_000;
const WINDOW = JSON.parse(readFileSync(join(REPO_ROOT, 'native', 'config', 'app.json'), 'utf8')).app.windows[0];
const CERT_DIR = resolve(BUILD_DIR, 'test-certs');

// Runs first in every page of both programs.
const PROBE = `(() => {
  performance.setResourceTimingBufferSize(100000);
  const filled = () => {
    const lenses = document.querySelectorAll('.lens-container');
    return lenses.length === ${LENS_COUNT} && ![...lenses].some((lens) => lens.querySelector('[role=status]'));
  };
  const check = () => {
    if (location.pathname === '/dashboard/' && filled()) window.__benchFilledAt = performance.now();
    else setTimeout(check, 10);
  };
  check();
})();`;

// Waits for the figures, then for the requests that follow them to end.
const SETTLED = `
  if (window.__benchFilledAt === undefined) return null;
  const origin = ${JSON.stringify(ACCOUNT_ORIGIN)};
  const entries = performance.getEntriesByType('resource').filter((e) => e.name.startsWith(origin));
  const last = Math.max(0, ...entries.map((e) => e.responseEnd || performance.now()));
  const open = entries.some((e) => !e.responseEnd);
  if (open || performance.now() - last < ${QUIET_MS}) return null;
  return {
    filledAt: window.__benchFilledAt,
    timeOrigin: performance.timeOrigin,
    errors: [...document.querySelectorAll('.lens-container [role=alert]')].map((e) => e.textContent),
    requests: entries.map((e) => ({ path: new URL(e.name).pathname, start: e.startTime, end: e.responseEnd })),
  };`;

type Subject = 'window' | 'chromium';

interface Settled {
  filledAt: number;
  timeOrigin: number;
  errors: string[];
  requests: PageRequest[];
}

interface Run {
  subject: Subject;
  delayMs: number;
  pair: number;
  filledMs: number;
  requests: number;
  requestsBeforeFilled: number;
  kinds: Record<string, number>;
  inFlight: InFlight;
  durationsMs: number[];
  proxy: ConnectionFigures;
  timeline: PageRequest[];
}

let standin: RunningStandin;
let proxy: DelayProxy;
let site: { url: string; close: () => Promise<void> };
let work: string;
const homes: Partial<Record<Subject, string>> = {};
let closeOpen: (() => Promise<void>) | undefined;

function chromiumSwitches(): string[] {
  if (!TLS) return [];
  // Trusts exactly the stand-in's test certificate, as the window's system store does in the HTTPS script.
  const cert = new X509Certificate(readFileSync(join(CERT_DIR, 'server.pem')));
  const spki = cert.publicKey.export({ type: 'spki', format: 'der' });
  return [`--ignore-certificate-errors-spki-list=${createHash('sha256').update(spki).digest('base64')}`];
}

// A lens added before the user's stored list has loaded is replaced by that
// list: the dashboard is given time to load it first.
async function buildDashboard(page: PageScripts): Promise<void> {
  await pause(3_000);
  for (const [i, name] of [...SIX_LENSES, GLOBE].entries()) await addLensAndWait(page, name, i + 1);
}

// A user signed in with the seven lenses, on a home the measured runs start from.
async function prepare(subject: Subject): Promise<string> {
  const email = `cold.${subject}.${Date.now()}@example.com`;
  await seedUserWithKevra(standin, email);
  if (subject === 'window') {
    const home = mkdtempSync(join(work, 'window-'));
    const app = await DesktopApp.start({ home });
    try {
      await signIn(app, standin, email);
      await buildDashboard(app);
    } catch (error) {
      await app.screenshot('cold-dashboard-prepare-failed');
      throw error;
    } finally {
      await app.quit();
    }
    return home;
  }
  const home = mkdtempSync(join(work, 'chromium-'));
  const window = await openAppWindow(`${site.url}/`, WINDOW, { home, switches: chromiumSwitches() });
  try {
    await window.page.goto(`${site.url}/`);
    await signIn(pageScripts(window.page), standin, email);
    await buildDashboard(window);
    await pause(2_000);
  } finally {
    await window.quit();
  }
  return home;
}

async function settle(page: PageScripts): Promise<Settled> {
  const settled = await page.waitFor<Settled>(SETTLED, RUN_LIMIT_MS);
  if (settled.errors.length > 0) throw new Error(`lenses failed: ${settled.errors.join('; ')}`);
  return settled;
}

// The requests the proxy saw, on the page's clock, once none has been open or
// ended for QUIET_MS. Preflights are left out, as resource timing counts
// them within their request.
async function proxiedRequests(timeOrigin: number): Promise<PageRequest[]> {
  const limit = Date.now() + RUN_LIMIT_MS;
  for (;;) {
    const requests = proxy.connections().flatMap((connection) => connection.requests);
    const lastEnd = Math.max(0, ...requests.map((request) => request.answeredAt ?? Date.now()));
    const open = requests.some((request) => request.answeredAt === undefined);
    if ((!open && Date.now() - lastEnd >= QUIET_MS) || Date.now() > limit) {
      return requests
        .filter((request) => request.method !== 'OPTIONS')
        .map((request) => ({
          path: request.path.split('?')[0],
          start: request.sentAt - timeOrigin,
          end: (request.answeredAt ?? Date.now()) - timeOrigin,
        }));
    }
    await pause(200);
  }
}

async function measureWindow(): Promise<Settled> {
  const probe = join(work, 'probe.js');
  writeFileSync(probe, PROBE);
  const app = await DesktopApp.start({ home: homes.window, env: { VELTRANO_HARNESS_PAGE_SCRIPT: probe } });
  closeOpen = () => app.quit();
  try {
    const settled = await settle(app);
    return { ...settled, requests: await proxiedRequests(settled.timeOrigin) };
  } finally {
    closeOpen = undefined;
    await app.quit();
  }
}

async function measureChromium(): Promise<Settled> {
  const window = await openAppWindow('data:text/html,cold', WINDOW, {
    home: homes.chromium,
    switches: chromiumSwitches(),
  });
  closeOpen = () => window.quit();
  try {
    await window.page.addInitScript(PROBE);
    await window.page.goto(`${site.url}/`, { waitUntil: 'commit' });
    return await settle(window);
  } finally {
    closeOpen = undefined;
    await window.quit();
  }
}

async function measure(subject: Subject, delayMs: number, pair: number): Promise<Run> {
  proxy.setDelay(delayMs);
  proxy.forget();
  const settled = subject === 'window' ? await measureWindow() : await measureChromium();
  const { filledAt, requests } = settled;
  const before = requests.filter((request) => request.start < filledAt);
  return {
    subject,
    delayMs,
    pair,
    filledMs: filledAt,
    requests: requests.length,
    requestsBeforeFilled: before.length,
    kinds: countBy(requests, (request) => requestKind(request.path)),
    inFlight: inFlight(requests, filledAt),
    durationsMs: requests.map((request) => request.end - request.start),
    proxy: connectionFigures(proxy.connections()),
    timeline: requests,
  };
}

const ms = (value: number) => `${Math.round(value).toLocaleString('en-US')} ms`;

function runLine(run: Run): string {
  const rtt = 2 * run.delayMs;
  const medianMs = quantile(run.durationsMs, 0.5);
  const inRtt = rtt > 0 ? ` (${(medianMs / rtt).toFixed(1)} RTT)` : '';
  const top = Object.entries(run.kinds)
    .sort((a, b) => b[1] - a[1])
    .map(([kind, n]) => `${kind} ${n}`)
    .join(', ');
  const p = run.proxy;
  return (
    `${run.subject.padEnd(8)} ${String(run.delayMs).padStart(3)} ms: filled ${ms(run.filledMs)}, ` +
    `${run.requests} requests (${run.requestsBeforeFilled} before filled; ${top}), ` +
    `in flight at most ${run.inFlight.max} [ms at 0..n: ${run.inFlight.msAt.map(Math.round).join(' ')}], ` +
    `request median ${ms(medianMs)}${inRtt} p90 ${ms(quantile(run.durationsMs, 0.9))}; ` +
    `proxy: ${p.connections} connections, ${p.requests} requests (${p.preflights} preflights, ${p.repeated} repeated` +
    `${p.repeated > 0 ? ` ${JSON.stringify(p.repeatedKinds)}` : ''}), ${p.withOneRequest} carried one, most on one ${p.mostOnOne}, ` +
    `on a used connection ${JSON.stringify(p.reusedByMethod)}`
  );
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'veltrano-cold-dashboard-'));
  const dataset = join(work, 'dataset.json');
  execFileSync('node', [join(REPO_ROOT, 'standin/scripts/gen-large-dataset.mjs'), dataset, String(EVENTS)], {
    stdio: 'ignore',
    timeout: 120_000,
  });
  standin = await startStandin({
    dataset,
    ports: { account: STANDIN_PORT, kevra: DEFAULT_PORTS.kevra, ai: DEFAULT_PORTS.ai, updates: 'off' },
    certDir: CERT_DIR,
  });
  // Long-lived sessions: no token is renewed in the middle of a measured start.
  await standin.control('POST', 'control', { auth: { jwt_ttl_seconds: 86_400 } });
  proxy = await startDelayProxy({
    port: DEFAULT_PORTS.account,
    upstreamPort: STANDIN_PORT,
    tls: TLS
      ? {
          cert: readFileSync(join(CERT_DIR, 'server.pem'), 'utf8'),
          key: readFileSync(join(CERT_DIR, 'server.key'), 'utf8'),
        }
      : undefined,
  });
  site = await serveExport(3100, EXPORT_DIR);
  homes.window = await prepare('window');
  homes.chromium = await prepare('chromium');
}, 600_000);

afterAll(async () => {
  await closeOpen?.();
  await site?.close();
  await proxy?.close();
  await standin?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

it(
  'measures the cold seven-lens dashboard at a distance in the window and in Chromium',
  async () => {
    const runs: Run[] = [];
    for (let pair = 0; pair < PAIRS; pair++) {
      for (const delayMs of DELAYS) {
        // Alternate which goes first, so that neither always meets the other's leftovers.
        const order: Subject[] = pair % 2 === 0 ? ['window', 'chromium'] : ['chromium', 'window'];
        for (const subject of order) {
          const run = await measure(subject, delayMs, pair);
          runs.push(run);
          console.log(`pair ${pair + 1} ${runLine(run)}`);
        }
      }
    }

    const summary = DELAYS.map((delayMs) => {
      const at = (subject: Subject) => runs.filter((run) => run.delayMs === delayMs && run.subject === subject);
      const ratios = [...Array(PAIRS).keys()].map((pair) => {
        const [w] = at('window').filter((run) => run.pair === pair);
        const [c] = at('chromium').filter((run) => run.pair === pair);
        return w.filledMs / c.filledMs;
      });
      const of = (subject: Subject) => ({
        filledMs: median(at(subject).map((run) => run.filledMs)),
        filledRange: [Math.min(...at(subject).map((r) => r.filledMs)), Math.max(...at(subject).map((r) => r.filledMs))],
        requests: median(at(subject).map((run) => run.requests)),
        maxInFlight: median(at(subject).map((run) => run.inFlight.max)),
        requestMedianMs: median(at(subject).map((run) => quantile(run.durationsMs, 0.5))),
        connections: median(at(subject).map((run) => run.proxy.connections)),
        repeated: median(at(subject).map((run) => run.proxy.repeated)),
      });
      return {
        delayMs,
        window: of('window'),
        chromium: of('chromium'),
        ratio: median(ratios),
        interval: medianInterval(ratios),
        ratios,
      };
    });
    const lines = summary.map((row) => {
      const side = (name: Subject) => {
        const s = row[name];
        return `${name} ${ms(s.filledMs)} (${ms(s.filledRange[0])}-${ms(s.filledRange[1])}), ${s.requests} requests, ${s.connections} connections, in flight at most ${s.maxInFlight}, request median ${ms(s.requestMedianMs)}`;
      };
      const interval = row.interval ? ` (95 % ${row.interval.low.toFixed(3)}-${row.interval.high.toFixed(3)})` : '';
      return `${String(row.delayMs).padStart(3)} ms each way: ${side('window')}; ${side('chromium')}; window / chromium ${row.ratio.toFixed(3)}${interval} [${row.ratios.map((r) => r.toFixed(2)).join(', ')}]`;
    });
    console.log(
      `\nCold seven-lens dashboard, ${EVENTS} events, ${PAIRS} pairs, ${TLS ? 'HTTPS' : 'HTTP'} (medians; time to filled from the page's time origin):\n${lines.join('\n')}`,
    );
    writeFileSync(
      join(ARTIFACTS_DIR, `cold-dashboard${TLS ? '-https' : ''}.json`),
      JSON.stringify({ events: EVENTS, pairs: PAIRS, tls: TLS, summary, runs }, null, 2),
    );
    expect(runs).toHaveLength(PAIRS * DELAYS.length * 2);
  },
  PAIRS * DELAYS.length * 2 * RUN_LIMIT_MS,
);
