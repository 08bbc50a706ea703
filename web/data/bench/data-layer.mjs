#!/usr/bin/env node
// Benchmark of the agency data path against the account-service stand-in with
// a large generated dataset: requests and wall time of a cold 12-month range,
// requests of the same range again within five minutes (must be 0), the first
// totals over a year of deals not yet cached, and, with every cache warm, the
// time of each analytics service behind the revenue lenses over the whole year.
//
// The warm times are medians of several interleaved rounds, each set against
// a peer measured in the same rounds: one plain pass over the same events that
// reads every start date (the data layer's own date reader) and nothing else.
// A ratio below 1 means the service costs less than reading each date once.
//
// usage (from the repository root, after building the stand-in):
//   node web/data/bench/data-layer.mjs [events=24000] [rounds=15]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { createJiti } from 'jiti';

const webDir = resolve(import.meta.dirname, '../..');
const repoRoot = resolve(webDir, '..');
const eventCount = Number(process.argv[2] ?? 24000);
const rounds = Number(process.argv[3] ?? 15);

// The account client needs a WebSocket constructor; Node 20 has none, and no
// realtime channel is ever opened here.
globalThis.WebSocket ??= class {};
const jiti = createJiti(import.meta.url, { alias: { '@': webDir } });
const load = (path) => jiti.import(resolve(webDir, path));

const work = mkdtempSync(join(tmpdir(), 'veltrano-bench-'));
const dataset = join(work, 'large-dataset.json');
execFileSync('node', [join(repoRoot, 'standin/scripts/gen-large-dataset.mjs'), dataset, String(eventCount)], { stdio: 'inherit' });

const { startStandin } = await load('test/standin.ts');
const standin = await startStandin({ dataset });
process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;

const quiet = console.log;
try {
  const { centralAuthClient } = await load('shared/auth/client.ts');
  const { signInWithCode, addKevraIntegration, uniqueEmail } = await load('test/accountSession.ts');
  const { DataService } = await load('data/DataService.ts');
  const { DataLayer } = await load('data/layer/DataLayer.ts');
  const { APP_UUID } = await load('shared/settings.ts');
  const { TotalsService } = await load('dashboard/analytics/TotalsService.ts');
  const { RosterService } = await load('dashboard/analytics/RosterService.ts');
  const { MonthlyStatusRevenueService } = await load('dashboard/analytics/MonthlyStatusRevenueService.ts');
  const { ArtistTimeSeriesService } = await load('dashboard/analytics/ArtistTimeSeriesService.ts');
  const { formatDateText, daysInMonth, parseDateTime } = await load('data/dates.ts');

  const user = await signInWithCode(centralAuthClient, standin, uniqueEmail('bench'));
  await addKevraIntegration(centralAuthClient, user.id);
  const service = DataService.getInstance();
  service.setAuthContext(user.id, APP_UUID, user.id);
  const layer = new DataLayer(service).api;

  const now = new Date();
  const first = new Date(now.getFullYear(), now.getMonth() - 11, 1);
  const range = {
    startDate: formatDateText(first.getFullYear(), first.getMonth() + 1, 1),
    endDate: formatDateText(now.getFullYear(), now.getMonth() + 1, daysInMonth(now.getFullYear(), now.getMonth() + 1)),
  };
  // The stand-in closes a keep-alive connection left idle for a few seconds;
  // a count that finds its connection closed asks once more.
  const requestCount = async () => {
    try {
      return (await standin.requests('/functions/v1/')).length;
    } catch (error) {
      if (error?.cause?.code !== 'UND_ERR_SOCKET') throw error;
      return (await standin.requests('/functions/v1/')).length;
    }
  };
  const timed = async (fn) => {
    const start = performance.now();
    const result = await fn();
    return [result, performance.now() - start];
  };

  console.log = () => undefined; // the data layer's cache lines
  await standin.clearRequests();
  const [events, coldMs] = await timed(() => layer.getEventsByRange(range));
  const coldRequests = await requestCount();

  await standin.clearRequests();
  const [, warmMs] = await timed(() => layer.getEventsByRange(range));
  const warmRequests = await requestCount();

  await standin.clearRequests();
  const filters = { ...range, statuses: [] };
  const [totals, totalsColdMs] = await timed(() => new TotalsService(layer).getTotals(filters));
  const totalsColdRequests = await requestCount();

  // Every cache is warm from here on: the year's months, deals and projects.
  const subjects = {
    'plain pass reading every start date (peer)': async () => {
      let readable = 0;
      for (const event of events) if (parseDateTime(event.start)) readable += 1;
      return readable;
    },
    'getEventsByRange (data layer alone)': () => layer.getEventsByRange(range),
    TotalsService: () => new TotalsService(layer).getTotals(filters),
    RosterService: () => new RosterService(layer).getRoster(filters),
    MonthlyStatusRevenueService: () => new MonthlyStatusRevenueService(layer).getMonthlyNetRevenueByStatus(filters),
    ArtistTimeSeriesService: () => new ArtistTimeSeriesService(layer).getTimeSeries(filters),
  };
  await standin.clearRequests();
  const samples = Object.fromEntries(Object.keys(subjects).map((name) => [name, []]));
  const results = {};
  for (let round = 0; round < rounds; round += 1) {
    for (const [name, run] of Object.entries(subjects)) {
      const [result, ms] = await timed(run);
      samples[name].push(ms);
      results[name] = result;
    }
  }
  const warmAnalyticsRequests = await requestCount();
  console.log = quiet;

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const ms = (value) => `${value.toFixed(1)} ms`;
  const peer = median(samples['plain pass reading every start date (peer)']);
  console.log(`dataset: ${eventCount} events over 12 months (${range.startDate} to ${range.endDate})`);
  console.log(`events in range after the archived-project filter: ${events.length}`);
  console.log(`cold 12-month range: ${coldRequests} requests, ${ms(coldMs)}`);
  console.log(`same range again within five minutes: ${warmRequests} requests, ${ms(warmMs)}`);
  console.log(
    `TotalsService, deals not yet cached: ${totalsColdRequests} requests, ${ms(totalsColdMs)} (${totals.eventsCount} events, net ${Math.round(totals.netRevenueTotal)} EUR)`,
  );
  console.log(`all caches warm, whole year, median of ${rounds} rounds (requests meanwhile: ${warmAnalyticsRequests}):`);
  for (const name of Object.keys(subjects)) {
    const value = median(samples[name]);
    console.log(`  ${name}: ${ms(value)}, ${(value / peer).toFixed(2)} x peer`);
  }
  const roster = results.RosterService;
  const artists = results.ArtistTimeSeriesService;
  console.log(
    `  (roster ${roster.items.length} artists; ${results.MonthlyStatusRevenueService.length} months; series ${artists.series.length} of ${artists.projects.length} artists)`,
  );
} finally {
  console.log = quiet;
  await standin.stop();
  rmSync(work, { recursive: true, force: true });
}
