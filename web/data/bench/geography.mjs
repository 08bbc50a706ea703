#!/usr/bin/env node
// Benchmark of the geography services against the account-service stand-in
// with a large generated dataset, every cache warm (data layer, rates, the
// name mappings in session storage): CountryGrossService, AgencyCommissionService
// and WorldLensService with formatWorldData over the twelve months ending with
// the current one, each beside RosterService and the bare range read of the
// same data layer, measured in the same rounds.
//
// usage (from the repository root, after building the stand-in):
//   node web/data/bench/geography.mjs [events=24000] [rounds=15]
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
// The mapping caches live in the web view's session storage; Node has none.
globalThis.sessionStorage ??= (() => {
  const items = new Map();
  return {
    getItem: (key) => (items.has(key) ? items.get(key) : null),
    setItem: (key, value) => void items.set(key, String(value)),
    removeItem: (key) => void items.delete(key),
    clear: () => items.clear(),
  };
})();
const jiti = createJiti(import.meta.url, { alias: { '@': webDir } });
const load = (path) => jiti.import(resolve(webDir, path));

const work = mkdtempSync(join(tmpdir(), 'veltrano-geo-bench-'));
const dataset = join(work, 'large-dataset.json');
execFileSync('node', [join(repoRoot, 'standin/scripts/gen-large-dataset.mjs'), dataset, String(eventCount)], { stdio: 'inherit' });

const { startStandin } = await load('test/standin.ts');
const standin = await startStandin({ dataset });
process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;

// The warm rounds send nothing, so the stand-in closes the idle keep-alive
// connection meanwhile; the first read after them may meet that socket.
async function readLog(read) {
  try {
    return await read();
  } catch (error) {
    if (error?.cause?.code !== 'UND_ERR_SOCKET') throw error;
    return read();
  }
}

const quiet = console.log;
try {
  const { centralAuthClient } = await load('shared/auth/client.ts');
  const { signInWithCode, addKevraIntegration, uniqueEmail } = await load('test/accountSession.ts');
  const { DataService } = await load('data/DataService.ts');
  const { DataLayer } = await load('data/layer/DataLayer.ts');
  const { APP_UUID } = await load('shared/settings.ts');
  const { RosterService } = await load('dashboard/analytics/RosterService.ts');
  const { CountryGrossService } = await load('dashboard/analytics/CountryGrossService.ts');
  const { AgencyCommissionService } = await load('dashboard/analytics/AgencyCommissionService.ts');
  const { WorldLensService } = await load('dashboard/analytics/WorldLensService.ts');
  const { WorldDataFormatter } = await load('dashboard/analytics/WorldDataFormatter.ts');
  const { formatDateText, daysInMonth } = await load('data/dates.ts');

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
  const filters = { ...range, statuses: [] };

  const subjects = {
    'getEventsByRange (bare range read)': () => layer.getEventsByRange(range),
    RosterService: () => new RosterService(layer).getRoster(filters),
    CountryGrossService: () => new CountryGrossService(layer).getGrossByCountry(filters),
    AgencyCommissionService: () => new AgencyCommissionService(layer).getCommissionData(filters),
    'WorldLensService + formatWorldData': async () =>
      WorldDataFormatter.formatWorldData((await new WorldLensService(layer).getWorldData(range)).eventLocations),
  };

  console.log = () => undefined; // the data layer's cache lines
  // One pass fills every cache: months, deals (with rates), projects,
  // locations and both country mappings.
  const warmStart = performance.now();
  const results = {};
  for (const [name, run] of Object.entries(subjects)) results[name] = await run();
  const warmMs = performance.now() - warmStart;

  await standin.clearRequests();
  const samples = Object.fromEntries(Object.keys(subjects).map((name) => [name, []]));
  for (let round = 0; round < rounds; round += 1) {
    for (const [name, run] of Object.entries(subjects)) {
      const start = performance.now();
      await run();
      samples[name].push(performance.now() - start);
    }
  }
  const warmRequests = (await readLog(() => standin.requests('/functions/v1/'))).length;
  console.log = quiet;

  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const medians = Object.fromEntries(Object.entries(samples).map(([name, values]) => [name, median(values)]));
  const roster = medians.RosterService;
  const bare = medians['getEventsByRange (bare range read)'];
  const geo = results.CountryGrossService;
  const commission = results.AgencyCommissionService;
  const world = results['WorldLensService + formatWorldData'];

  console.log(`dataset: ${eventCount} events over 12 months (${range.startDate} to ${range.endDate})`);
  console.log(`filling the caches (first pass of all five): ${(warmMs / 1000).toFixed(1)} s`);
  console.log(`countries: ${geo.rows.length} rows over ${geo.eventsCount} active events; commission: ${commission.months.length} months, ${commission.eventDetails.length} counted events; world: ${world.enrichedEventLocations.length} events`);
  console.log(`requests during the ${rounds} warm rounds: ${warmRequests}`);
  console.log(`median of ${rounds} warm rounds:`);
  console.log('| subject | median | / RosterService | / bare range read |');
  console.log('| --- | --- | --- | --- |');
  for (const [name, value] of Object.entries(medians)) {
    console.log(`| ${name} | ${value.toFixed(1)} ms | ${(value / roster).toFixed(2)} | ${(value / bare).toFixed(2)} |`);
  }
} finally {
  console.log = quiet;
  await standin.stop();
  rmSync(work, { recursive: true, force: true });
}
