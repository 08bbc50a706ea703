// Start-up and memory of the desktop host against two peers that show the
// same export, run in turn under one Xvfb:
//   flock /tmp/veltrano-e2e.lock node scripts/bench/startup.mjs [pairs=40]
//     [--host <program>] [--export <dir>] [--subjects host,bare,chromium]
//     [--run-limit <s>=60] [--time-limit <min>=2 a pair]
// Subjects (the first two built by ./scripts/build.sh):
// - host: build/native/veltrano_probed_host, the host's own start-up plus the
//   probe below; `--host` names another program that does the same (a probed
//   host from another build or an installed copy);
// - bare: build/native/veltrano_bare_webkit, one window of the size in
//   native/config/app.json, the scheme "app" answered from out/ on disk, or
//   from the export that `--export` names (the one another host embeds);
// - chromium: Debian's /usr/bin/chromium, `--app=` a page of out/ served on
//   127.0.0.1 by this script (scripts/bench/probe-server.mjs), in a window of
//   the same size, with a fresh profile.
// Each pair (a triple with Chromium) runs its subjects in an order that
// cycles through every permutation, so none always follows another.
// Start: from just before exec to the moment the page framework's runtime
// publishes `window.next`, noted on the wall clock by the same document-start
// script in every subject (native/bench/next_probe.h); the WebKit programs
// print it as "next-at <ms since the epoch>", Chromium's page posts it to
// the script's server.
// Milestones (the two WebKit subjects): the same library,
// build/native/libveltrano_milestone_probe.so (native/bench/milestone_probe.cpp),
// is preloaded into both and notes when the loader is done, gtk_init has
// returned, the web context is made, load_uri is called and the first scheme
// request comes in and is answered; each is reported from exec, with the
// median of the per-pair gaps host - bare.
// Memory: RSS and PSS summed over the process tree (WebKit's web and network
// processes, Chromium's zygotes, renderer, GPU and utility processes and its
// crash handlers) 5 s after that moment.
// Figures: for each comparison, the median of the per-pair ratios with its
// distribution-free 95 % interval (scripts/bench/median-interval.mjs). A run
// that fails, ends early or gives no note within the run limit is recorded
// with its stderr's tail and the pair counts as incomplete; the benchmark
// goes on. Everything is written to test-artifacts/startup-bench.json.
import { spawn } from 'node:child_process';
import {
  accessSync,
  constants,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { parseArgs } from 'node:util';
import { CHROMIUM, chromiumAppArgs } from './chromium-app.mjs';
import { median, medianInterval } from './median-interval.mjs';
import { readProbe, serveProbedExport } from './probe-server.mjs';
import { endTree, killEverythingStarted, startXvfb, treeMemory } from './processes.mjs';
import { timeLimit } from './time-limit.mjs';

const root = resolve(import.meta.dirname, '..', '..');
const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    host: { type: 'string', default: join(root, 'build', 'native', 'veltrano_probed_host') },
    export: { type: 'string', default: join(root, 'out') },
    subjects: { type: 'string', default: 'host,bare,chromium' },
    'run-limit': { type: 'string', default: '60' },
    'time-limit': { type: 'string' },
  },
});
const pairs = Number(positionals[0] ?? 40);
const subjectNames = options.subjects.split(',');
const RUN_LIMIT_MS = Number(options['run-limit']) * 1000;
const SETTLE_MS = 5000;
const STDERR_TAIL_LINES = 25;
const ARTIFACT = join(root, 'test-artifacts', 'startup-bench.json');

const probe = readProbe(join(root, 'native', 'bench', 'next_probe.h'));
const exportDir = resolve(options.export);
const MILESTONE_PROBE = join(root, 'build', 'native', 'libveltrano_milestone_probe.so');
const MILESTONES = ['linked', 'gtk_init', 'web_context', 'load_uri', 'request_in', 'request_answered', 'next'];
const window = JSON.parse(readFileSync(join(root, 'native', 'config', 'app.json'), 'utf8')).app.windows[0];

// The host draws without GPU compositing where no GPU render node is open to
// it (native/src/shell/gtk/gpu_presence.h); the bare program is told to draw
// the same way, so that both do the same engine work. The subjects' environment
// holds no LIBGL_ALWAYS_SOFTWARE.
function drawing() {
  const dri = '/dev/dri';
  const nodes = existsSync(dri) ? readdirSync(dri).filter((name) => name.startsWith('renderD')) : [];
  const usable = nodes.some((name) => {
    try {
      accessSync(join(dri, name), constants.R_OK | constants.W_OK);
      return true;
    } catch {
      return false;
    }
  });
  return usable ? 'default' : 'direct';
}

// How each subject is started and how its note arrives ("line": on its
// standard output; "page": posted to the probe server).
const SUBJECTS = {
  host: { command: resolve(options.host), args: () => [], note: 'line', milestones: true },
  bare: {
    command: join(root, 'build', 'native', 'veltrano_bare_webkit'),
    args: () => [exportDir, String(window.width), String(window.height), drawing()],
    note: 'line',
    milestones: true,
  },
  chromium: {
    command: CHROMIUM,
    args: (home, url) =>
      chromiumAppArgs({ url, profile: join(home, 'profile'), width: window.width, height: window.height }),
    note: 'page',
  },
};

for (const name of subjectNames) {
  if (!SUBJECTS[name]) throw new Error(`unknown subject "${name}" (host, bare, chromium)`);
  if (!existsSync(SUBJECTS[name].command))
    throw new Error(`${name}: ${SUBJECTS[name].command} not found (./scripts/build.sh)`);
}
if (!existsSync(MILESTONE_PROBE)) throw new Error(`${MILESTONE_PROBE} not found (./scripts/build.sh)`);
if (!subjectNames.includes('host') || subjectNames.length < 2)
  throw new Error('--subjects needs host and at least one peer');
if (!(pairs > 0) || !(RUN_LIMIT_MS > 0)) throw new Error('pairs and --run-limit must be positive numbers');

const runs = [];
const started = { at: new Date().toISOString(), loadavg: loadavg() };
let runningHome = null; // the fresh HOME of the run under way, removed if the limit cuts it short
timeLimit(Number(options['time-limit'] ?? 2 * pairs), 'startup.mjs', (why) => {
  report(why);
  // Its subject first, so that nothing still writes into the folder.
  killEverythingStarted();
  if (runningHome) rmSync(runningHome, { recursive: true, force: true });
});

const wallMs = () => performance.timeOrigin + performance.now();

// The last lines a stream wrote, kept as it writes them.
function tail(stream) {
  let text = '';
  stream.on('data', (chunk) => {
    text = (text + chunk).slice(-16384);
  });
  return () => text.split('\n').slice(-STDERR_TAIL_LINES).join('\n').trimEnd();
}

let pageNote = () => {};
const server = await serveProbedExport(exportDir, probe, (ms) => pageNote(ms));

async function once(name, display) {
  const subject = SUBJECTS[name];
  const home = mkdtempSync(join(tmpdir(), 'veltrano-bench-'));
  runningHome = home;
  let note;
  const noted = new Promise((r) => (note = r));
  pageNote = subject.note === 'page' ? note : () => {};
  const milestoneFile = join(home, 'milestones.txt');
  const probeEnv = subject.milestones ? { LD_PRELOAD: MILESTONE_PROBE, VELTRANO_MILESTONE_FILE: milestoneFile } : {};
  const execAt = wallMs();
  const child = spawn(subject.command, subject.args(home, server.url), {
    env: { PATH: process.env.PATH, HOME: home, DISPLAY: display, ...probeEnv },
    cwd: home,
    detached: true, // its own process group, which its whole tree keeps
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const stderrTail = tail(child.stderr);
  const ended = new Promise((r) => child.once('exit', (code, signal) => r({ code, signal })));
  const spawnFailed = new Promise((r) => child.once('error', (error) => r(error)));
  if (subject.note === 'line') {
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (line.startsWith(probe.linePrefix)) note(Number(line.slice(probe.linePrefix.length)));
    });
  } else {
    child.stdout.resume();
  }

  const giveUp = new AbortController();
  const first = await Promise.race([
    noted.then((nextAt) => ({ nextAt })),
    ended.then((exit) => ({ failure: `ended before the runtime ran (${exit.signal ?? `exit ${exit.code}`})` })),
    spawnFailed.then((error) => ({ failure: `could not start: ${error.message}` })),
    sleep(RUN_LIMIT_MS, undefined, { signal: giveUp.signal })
      .then(() => ({ failure: `no note of the runtime within ${RUN_LIMIT_MS} ms: given up` }))
      .catch(() => ({})),
  ]);
  giveUp.abort();
  let outcome = first;
  if (first.nextAt !== undefined) {
    const settled = await Promise.race([
      sleep(SETTLE_MS - Math.max(0, wallMs() - first.nextAt)).then(() => true),
      ended.then(() => false),
    ]);
    outcome = settled
      ? {
          startMs: first.nextAt - execAt,
          ...(subject.milestones && { milestones: readMilestones(milestoneFile, execAt, first.nextAt) }),
          ...treeMemory(child.pid, { home }),
        }
      : { failure: `ended within ${SETTLE_MS} ms of the runtime running (${JSON.stringify(await ended)})` };
  }
  pageNote = () => {};
  await endTree(child.pid, { home });
  rmSync(home, { recursive: true, force: true });
  runningHome = null;
  return outcome.failure ? { ...outcome, stderrTail: stderrTail() } : outcome;
}

// ms from exec of each milestone the probe noted, and the runtime's.
function readMilestones(file, execAt, nextAt) {
  const noted = { next: nextAt - execAt };
  const text = existsSync(file) ? readFileSync(file, 'utf8') : '';
  for (const line of text.split('\n')) {
    const [name, at] = line.split(' ');
    if (MILESTONES.includes(name)) noted[name] = Number(at) - execAt;
  }
  return noted;
}

// Every order of the subjects in turn, so that each follows each other
// equally often.
function permutations(items) {
  if (items.length <= 1) return [items];
  return items.flatMap((item, i) =>
    permutations([...items.slice(0, i), ...items.slice(i + 1)]).map((rest) => [item, ...rest]),
  );
}

const f = (value, digits = 0) => value.toFixed(digits);

function comparisons() {
  const peers = subjectNames.filter((name) => name !== 'host');
  const list = peers.map((peer) => ['host', peer]);
  if (peers.length === 2) list.push([peers[1], peers[0]]);
  return list;
}

function summarise() {
  const byPair = new Map();
  for (const run of runs) {
    if (!byPair.has(run.pair)) byPair.set(run.pair, {});
    if (!run.failure) byPair.get(run.pair)[run.subject] = run;
  }
  const figures = [];
  for (const [label, field] of [
    ['exec to page runtime run', 'startMs'],
    ['RSS over the process tree', 'rssMiB'],
    ['PSS over the process tree', 'pssMiB'],
  ]) {
    for (const [a, b] of comparisons()) {
      const ratios = [...byPair.values()].filter((p) => p[a] && p[b]).map((p) => p[a][field] / p[b][field]);
      const medianOf = (name) => {
        const values = runs.filter((r) => r.subject === name && !r.failure).map((r) => r[field]);
        return values.length ? median(values) : null;
      };
      figures.push({
        figure: label,
        field,
        ratio: `${a} / ${b}`,
        pairs: ratios.length,
        [`${a} median`]: medianOf(a),
        [`${b} median`]: medianOf(b),
        medianRatio: ratios.length ? median(ratios) : null,
        interval95: medianInterval(ratios),
        ratios,
      });
    }
  }
  return figures;
}

// For each milestone: both medians from exec and the median of the per-pair
// gaps host - bare, with its interval.
function milestoneFigures() {
  if (!subjectNames.includes('bare')) return [];
  const byPair = new Map();
  for (const run of runs) {
    if (run.failure || !run.milestones) continue;
    if (!byPair.has(run.pair)) byPair.set(run.pair, {});
    byPair.get(run.pair)[run.subject] = run.milestones;
  }
  const both = [...byPair.values()].filter((p) => p.host && p.bare);
  return MILESTONES.map((name) => {
    const complete = both.filter((p) => p.host[name] !== undefined && p.bare[name] !== undefined);
    const gaps = complete.map((p) => p.host[name] - p.bare[name]);
    return {
      milestone: name,
      pairs: complete.length,
      hostMedianMs: complete.length ? median(complete.map((p) => p.host[name])) : null,
      bareMedianMs: complete.length ? median(complete.map((p) => p.bare[name])) : null,
      gapMedianMs: complete.length ? median(gaps) : null,
      gapInterval95: medianInterval(gaps),
    };
  });
}

function report(interruption) {
  const figures = summarise();
  const failures = runs.filter((r) => r.failure);
  const pairsRun = new Set(runs.map((r) => r.pair)).size;
  console.log(
    `\npairs given: ${pairs}; begun: ${pairsRun}${interruption ? ` (${interruption})` : ''}; subjects: ${subjectNames.join(', ')}; window ${window.width} x ${window.height}`,
  );
  console.log(
    `load average at start ${started.loadavg.map((l) => f(l, 1)).join(' ')}, at end ${loadavg()
      .map((l) => f(l, 1))
      .join(' ')}`,
  );
  console.log('figure                      ratio             pairs  median ratio  95 % interval (coverage)   medians');
  for (const row of figures) {
    const [a, b] = row.ratio.split(' / ');
    const interval = row.interval95
      ? `${f(row.interval95.low, 3)}-${f(row.interval95.high, 3)} (${f(100 * row.interval95.coverage, 1)} %)`
      : 'too few pairs';
    const unit = row.field === 'startMs' ? 'ms' : 'MiB';
    console.log(
      `${row.figure.padEnd(27)} ${row.ratio.padEnd(17)} ${String(row.pairs).padStart(5)}  ${(row.medianRatio === null ? '-' : f(row.medianRatio, 3)).padStart(12)}  ${interval.padEnd(25)}  ` +
        [a, b]
          .map((name) => `${name} ${row[`${name} median`] === null ? '-' : f(row[`${name} median`])} ${unit}`)
          .join(', '),
    );
  }
  const milestones = milestoneFigures();
  if (milestones.length) {
    console.log('\nmilestone (ms from exec)  pairs   host   bare  gap host - bare (95 % interval)');
    for (const row of milestones) {
      const ms = (value) => (value === null ? '-' : f(value, 1)).padStart(6);
      const interval = row.gapInterval95
        ? `(${f(row.gapInterval95.low, 1)} to ${f(row.gapInterval95.high, 1)})`
        : '(too few pairs)';
      console.log(
        `${row.milestone.padEnd(24)} ${String(row.pairs).padStart(6)} ${ms(row.hostMedianMs)} ${ms(row.bareMedianMs)}  ${ms(row.gapMedianMs)} ${interval}`,
      );
    }
  }
  console.log(`\nfailed or hung runs: ${failures.length}`);
  for (const run of failures) {
    console.log(
      `- pair ${run.pair}, ${run.subject}: ${run.failure}\n  stderr (last lines):\n${(run.stderrTail || '(empty)').replace(/^/gm, '    ')}`,
    );
  }
  mkdirSync(join(root, 'test-artifacts'), { recursive: true });
  writeFileSync(
    ARTIFACT,
    JSON.stringify(
      {
        started,
        ended: { at: new Date().toISOString(), loadavg: loadavg() },
        interruption: interruption ?? null,
        pairsGiven: pairs,
        subjects: Object.fromEntries(subjectNames.map((n) => [n, SUBJECTS[n].command])),
        figures,
        milestones,
        runs,
      },
      null,
      2,
    ),
  );
  console.log(`\nall runs and figures: ${ARTIFACT}`);
}

const { display, server: xvfb } = await startXvfb();
const orders = permutations(subjectNames);
try {
  for (let pair = 1; pair <= pairs; pair++) {
    const order = orders[(pair - 1) % orders.length];
    for (const subject of order) {
      const result = await once(subject, display);
      runs.push({ pair, order: order.join(','), subject, ...result });
      console.log(
        result.failure
          ? `pair ${pair} ${subject}: FAILED: ${result.failure}`
          : `pair ${pair} ${subject}: start ${f(result.startMs)} ms, RSS ${f(result.rssMiB)} MiB, PSS ${f(result.pssMiB)} MiB, ${result.processes} processes`,
      );
    }
  }
} finally {
  xvfb.kill();
  await server.close();
}
report();
process.exit(summarise().every((row) => row.pairs > 0) ? 0 : 1);
