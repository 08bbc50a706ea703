// Measures the desktop host's start-up and memory under Xvfb:
//   node scripts/bench/startup.mjs [runs]
// - time from exec to the first page script (the page framework's runtime
//   has run: window.next is set), polled every 5 ms through the harness;
// - RSS and PSS summed over the host's process tree (WebKit's web and
//   network processes are children), sampled 5 s after the page is up.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const root = resolve(import.meta.dirname, '..', '..');
const harness = join(root, 'build', 'native', 'tests', 'veltrano_window_harness');
const runs = Number(process.argv[2] ?? 5);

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

async function once(display) {
  const home = mkdtempSync(join(tmpdir(), 'veltrano-bench-'));
  const started = process.hrtime.bigint();
  const child = spawn(harness, [], { env: { PATH: process.env.PATH, HOME: home, DISPLAY: display }, cwd: home });
  const lines = createInterface({ input: child.stdout });
  const waiting = new Map();
  let id = 0;
  let readyResolve;
  const ready = new Promise((r) => (readyResolve = r));
  lines.on('line', (line) => {
    const message = JSON.parse(line);
    if (message.ready) return readyResolve();
    waiting.get(message.id)?.(message);
  });
  const run = (script) =>
    new Promise((r) => {
      const key = ++id;
      waiting.set(key, r);
      child.stdin.write(JSON.stringify({ id: key, script }) + '\n');
    });
  await ready;
  while (!(await run('return !!window.next')).value) await new Promise((r) => setTimeout(r, 5));
  const firstScriptMs = Number(process.hrtime.bigint() - started) / 1e6;
  await new Promise((r) => setTimeout(r, 5000));
  const tree = descendants(child.pid);
  const rss = tree.reduce((sum, pid) => sum + kib(`/proc/${pid}/status`, 'VmRSS'), 0);
  const pss = tree.reduce((sum, pid) => sum + kib(`/proc/${pid}/smaps_rollup`, 'Pss'), 0);
  child.stdin.write(JSON.stringify({ id: ++id, quit: true }) + '\n');
  await new Promise((r) => child.once('exit', r));
  rmSync(home, { recursive: true, force: true });
  return { firstScriptMs, rssMiB: rss / 1024, pssMiB: pss / 1024, processes: tree.length };
}

const { display, server } = await startXvfb();
const results = [];
for (let i = 0; i < runs; i++) results.push(await once(display));
server.kill();
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`runs: ${runs}`);
console.log(`exec to first page script: median ${median(results.map((r) => r.firstScriptMs)).toFixed(0)} ms`);
console.log(`RSS over the process tree: median ${median(results.map((r) => r.rssMiB)).toFixed(0)} MiB`);
console.log(`PSS over the process tree: median ${median(results.map((r) => r.pssMiB)).toFixed(0)} MiB`);
console.log(`processes in the tree: ${results[0].processes}`);
