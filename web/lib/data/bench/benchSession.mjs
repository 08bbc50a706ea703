// What both benchmarks stand on: a generated year of events served by the
// account-service stand-in, the application's own account client signed in
// with a KEVRA integration, and a data layer over the real DataService; plus
// interleaved timing rounds and their medians.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { createJiti } from 'jiti';
import { timeLimit } from '../../../../scripts/bench/time-limit.mjs';

const webDir = resolve(import.meta.dirname, '../../..');
const repoRoot = resolve(webDir, '..');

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
export const load = (path) => jiti.import(resolve(webDir, path));

const DATASET_LIMIT_MS = 120_000;

// Runs a benchmark body on a session:
//   node <script> [events=24000] [rounds=15] [--time-limit <min>=20]
// On the time limit the stand-in is killed and the script exits with status 1.
// The data layer logs every cache hit, so console.log stays quiet meanwhile;
// the body prints through `print`.
export async function runBench(body) {
  const { values: options, positionals } = parseArgs({
    allowPositionals: true,
    options: { 'time-limit': { type: 'string', default: '20' } },
  });
  const eventCount = Number(positionals[0] ?? 24000);
  const rounds = Number(positionals[1] ?? 15);
  timeLimit(Number(options['time-limit']), 'data benchmark');
  const session = await openBenchSession(eventCount);
  const print = console.log;
  console.log = () => undefined;
  try {
    await body({ ...session, eventCount, rounds, print });
  } finally {
    console.log = print;
    await session.close();
  }
}

async function openBenchSession(eventCount) {
  const work = mkdtempSync(join(tmpdir(), 'veltrano-bench-'));
  const dataset = join(work, 'large-dataset.json');
  // Synchronous, so out of the time limit's reach: it has a limit of its own.
  execFileSync('node', [join(repoRoot, 'standin/scripts/gen-large-dataset.mjs'), dataset, String(eventCount)], {
    stdio: 'inherit',
    timeout: DATASET_LIMIT_MS,
  });

  const { startStandin } = await load('test/standin.ts');
  const standin = await startStandin({ dataset });
  const close = async () => {
    await standin.stop();
    rmSync(work, { recursive: true, force: true });
  };
  try {
    process.env.ACCOUNT_SERVICE_URL = standin.accountUrl;
    process.env.ACCOUNT_SERVICE_PUBLIC_KEY = standin.anonKey;
    const { centralAuthClient } = await load('lib/auth/client.ts');
    const { signInWithCode, addKevraIntegration, uniqueEmail } = await load('test/accountSession.ts');
    const { DataService } = await load('lib/data/DataService.ts');
    const { DataLayer } = await load('lib/data/layer/DataLayer.ts');
    const { APP_UUID } = await load('lib/settings.ts');
    const { formatDateText, daysInMonth } = await load('lib/data/dates.ts');

    const user = await signInWithCode(centralAuthClient, standin, uniqueEmail('bench'));
    await addKevraIntegration(centralAuthClient, user.id);
    const service = DataService.getInstance();
    service.setAuthContext(user.id, APP_UUID, user.id);

    // The twelve months ending with the current one, as generated.
    const now = new Date();
    const first = new Date(now.getFullYear(), now.getMonth() - 11, 1);
    const range = {
      startDate: formatDateText(first.getFullYear(), first.getMonth() + 1, 1),
      endDate: formatDateText(
        now.getFullYear(),
        now.getMonth() + 1,
        daysInMonth(now.getFullYear(), now.getMonth() + 1),
      ),
    };

    // The stand-in closes a keep-alive connection left idle for a few seconds
    // (as during warm rounds, which send nothing); a count that finds its
    // connection closed asks once more.
    const requestCount = async () => {
      try {
        return (await standin.requests('/functions/v1/')).length;
      } catch (error) {
        if (error?.cause?.code !== 'UND_ERR_SOCKET') throw error;
        return (await standin.requests('/functions/v1/')).length;
      }
    };

    return { standin, layer: new DataLayer(service).api, range, requestCount, close };
  } catch (error) {
    await close();
    throw error;
  }
}

export async function timed(run) {
  const start = performance.now();
  const result = await run();
  return [result, performance.now() - start];
}

// Each round runs every subject once, in turn, so that all of them meet the
// same load; answers the median time of each and the last result of each.
export async function medianOfRounds(subjects, rounds) {
  const samples = Object.fromEntries(Object.keys(subjects).map((name) => [name, []]));
  const results = {};
  for (let round = 0; round < rounds; round += 1) {
    for (const [name, run] of Object.entries(subjects)) {
      const [result, ms] = await timed(run);
      samples[name].push(ms);
      results[name] = result;
    }
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  return {
    medians: Object.fromEntries(Object.entries(samples).map(([name, values]) => [name, median(values)])),
    results,
  };
}
