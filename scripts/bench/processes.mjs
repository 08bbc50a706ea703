// Processes the benchmarks start: a private X server, and the process trees
// of the programs measured. WebKit's web and network processes and
// Chromium's zygotes, renderers, GPU and utility processes are descendants
// of the program started; Chromium's crash handlers leave the tree and its
// session at once (parent init), and are found by the fresh HOME each
// program measured is given.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

// A private X server with a screen that fits the 1700 px window.
export function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    server.stdout.once('data', (d) => resolve({ display: `:${d.toString().trim()}`, server }));
  });
}

// Every process with its parent, process group and CPU time (user + system,
// in clock ticks).
export function processTable() {
  const table = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The command name may hold spaces and parentheses: fields start after the last ')'.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.push({
        pid: Number(entry),
        parent: Number(fields[1]),
        group: Number(fields[2]),
        ticks: Number(fields[11]) + Number(fields[12]),
      });
    } catch {
      // gone between the listing and the read
    }
  }
  return table;
}

const hasHome = (pid, home) => {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home}`);
  } catch {
    return false;
  }
};

// `root` and every process below it, with the members of their process
// groups (a process whose parent ended is adopted by init but keeps its
// group) and, given `home`, every process whose environment holds that HOME;
// never this process or its own group.
export function processTree(root, { home } = {}) {
  const table = processTable();
  const ownGroup = table.find((p) => p.pid === process.pid)?.group;
  const tree = new Set([root]);
  const belongs = ({ pid, parent, group }) =>
    pid !== process.pid &&
    (tree.has(parent) || (group !== ownGroup && tree.has(group)) || (home !== undefined && hasHome(pid, home)));
  for (let grew = true; grew;) {
    grew = false;
    for (const entry of table) {
      if (tree.has(entry.pid) || !belongs(entry)) continue;
      tree.add(entry.pid);
      grew = true;
    }
  }
  tree.delete(process.pid);
  return [...tree];
}

function kib(file, field) {
  try {
    const match = readFileSync(file, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// The command's name, with the role Chromium gives its processes
// ("chromium renderer", "chromium utility network").
function processName(pid) {
  try {
    const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    // Chromium rewrites its processes' command lines into one string.
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
    const value = (flag) => new RegExp(`--${flag}=([^\\s.]+)`).exec(args)?.[1];
    return [name, value('type'), value('utility-sub-type')].filter(Boolean).join(' ');
  } catch {
    return '?'; // gone meanwhile
  }
}

// RSS and PSS (MiB) summed over the tree of `root` (see processTree), and
// each process's share, largest PSS first.
export function treeMemory(root, options) {
  const byProcess = processTree(root, options).map((pid) => ({
    pid,
    name: processName(pid),
    rssMiB: kib(`/proc/${pid}/status`, 'VmRSS') / 1024,
    pssMiB: kib(`/proc/${pid}/smaps_rollup`, 'Pss') / 1024,
  }));
  byProcess.sort((a, b) => b.pssMiB - a.pssMiB);
  const sum = (field) => byProcess.reduce((total, p) => total + p[field], 0);
  return { rssMiB: sum('rssMiB'), pssMiB: sum('pssMiB'), processes: byProcess.length, byProcess };
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function killAll(pids, signal) {
  for (const pid of pids) {
    try {
      process.kill(pid, signal);
    } catch {
      // already gone
    }
  }
}

// Asks the tree of `root` (see processTree) to end, then kills whatever is
// left of it after `graceMs`.
export async function endTree(root, options, graceMs = 3000) {
  const tree = processTree(root, options);
  killAll(tree, 'SIGTERM');
  for (const deadline = Date.now() + graceMs; Date.now() < deadline && tree.some(alive);) await sleep(50);
  killAll([...new Set([...tree, ...processTree(root, options)])], 'SIGKILL');
}

// Kills at once every process this one started and their descendants.
export function killEverythingStarted() {
  const own = processTree(process.pid);
  killAll(own, 'SIGKILL');
}
