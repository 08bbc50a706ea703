// Start-up and memory of the desktop host against a bare WebKitGTK program
// that shows the same export, run alternately under one Xvfb:
//   flock /tmp/veltrano-e2e.lock node scripts/bench/startup.mjs [pairs] [--host EXE] [--export DIR]
// Subjects (both built by ./scripts/build.sh):
// - host: build/native/veltrano_probed_host, the host's own start-up plus the
//   probe below; --host names another build of it (an installed release);
// - bare: build/native/veltrano_bare_webkit, one window of the size in
//   native/config/app.json, the scheme "app" answered from out/ on disk, or
//   from the export that --export names (the one the other host embeds).
// Start: from just before exec to the moment the page framework's runtime
// publishes `window.next`, noted on the wall clock by the same document-start
// script in both programs (native/bench/next_probe.h) and printed by each as
// "next-at <ms since the epoch>".
// Memory: RSS and PSS summed over the process tree (WebKit's web and network
// processes are children) 5 s after that moment.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { parseArgs } from 'node:util';

const root = resolve(import.meta.dirname, '..', '..');
const { values: options, positionals } = parseArgs({
  options: { host: { type: 'string' }, export: { type: 'string' } },
  allowPositionals: true,
});
const pairs = Number(positionals[0] ?? 5);
const SETTLE_MS = 5000;
const START_TIMEOUT_MS = 60000;
const PROBE_PREFIX = 'next-at ';

const window = JSON.parse(readFileSync(join(root, 'native', 'config', 'app.json'), 'utf8')).app.windows[0];
const subjects = {
  host: { command: options.host ?? join(root, 'build', 'native', 'veltrano_probed_host'), args: [] },
  bare: {
    command: join(root, 'build', 'native', 'veltrano_bare_webkit'),
    args: [resolve(options.export ?? join(root, 'out')), String(window.width), String(window.height)],
  },
};

function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return new Promise((r) => server.stdout.once('data', (d) => r({ display: `:${d.toString().trim()}`, server })));
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

function kib(file, field) {
  try {
    const match = readFileSync(file, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const wallMs = () => performance.timeOrigin + performance.now();

async function once(name, display) {
  const { command, args } = subjects[name];
  const home = mkdtempSync(join(tmpdir(), 'veltrano-bench-'));
  const execAt = wallMs();
  const child = spawn(command, args, {
    env: { PATH: process.env.PATH, HOME: home, DISPLAY: display },
    cwd: home,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const exited = new Promise((r) => child.once('exit', r));
  const nextAt = await new Promise((r) => {
    const timer = setTimeout(() => r(null), START_TIMEOUT_MS);
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (!line.startsWith(PROBE_PREFIX)) return;
      clearTimeout(timer);
      r(Number(line.slice(PROBE_PREFIX.length)));
    });
  });
  let result = null;
  if (nextAt !== null) {
    await sleep(SETTLE_MS - Math.max(0, wallMs() - nextAt));
    const tree = descendants(child.pid);
    const rss = tree.reduce((sum, pid) => sum + kib(`/proc/${pid}/status`, 'VmRSS'), 0);
    const pss = tree.reduce((sum, pid) => sum + kib(`/proc/${pid}/smaps_rollup`, 'Pss'), 0);
    result = { startMs: nextAt - execAt, rssMiB: rss / 1024, pssMiB: pss / 1024, processes: tree.length };
  }
  const tree = descendants(child.pid);
  child.kill('SIGTERM');
  await Promise.race([exited, sleep(5000)]);
  for (const pid of tree) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  rmSync(home, { recursive: true, force: true });
  if (!result) throw new Error(`${name}: no "${PROBE_PREFIX}" line within ${START_TIMEOUT_MS} ms`);
  return result;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const { display, server } = await startXvfb();
const results = { host: [], bare: [] };
try {
  for (let i = 0; i < pairs; i++) {
    // Alternate which goes first, so neither always follows the other.
    for (const name of i % 2 ? ['bare', 'host'] : ['host', 'bare']) {
      const result = await once(name, display);
      results[name].push(result);
      console.log(
        `${name} run ${i + 1}: start ${result.startMs.toFixed(0)} ms, RSS ${result.rssMiB.toFixed(0)} MiB, ` +
          `PSS ${result.pssMiB.toFixed(0)} MiB, ${result.processes} processes`,
      );
    }
  }
} finally {
  server.kill();
}

console.log(`\npairs: ${pairs}, window ${window.width} x ${window.height}, host ${subjects.host.command}`);
console.log('figure (median)               host       bare   host / bare');
for (const [label, field, unit] of [
  ['exec to page runtime run', 'startMs', 'ms'],
  ['RSS over the process tree', 'rssMiB', 'MiB'],
  ['PSS over the process tree', 'pssMiB', 'MiB'],
]) {
  const host = median(results.host.map((r) => r[field]));
  const bare = median(results.bare.map((r) => r[field]));
  console.log(
    `${label.padEnd(28)} ${host.toFixed(0).padStart(6)} ${unit.padEnd(3)} ${bare.toFixed(0).padStart(6)} ${unit.padEnd(3)} ${(host / bare).toFixed(3).padStart(8)}`,
  );
}
