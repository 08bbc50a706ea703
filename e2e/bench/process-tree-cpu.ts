import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

interface ProcessTimes {
  parent: number;
  ticks: number; // user + system
}

function readAll(): Map<number, ProcessTimes> {
  const all = new Map<number, ProcessTimes>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name may hold spaces and parentheses: fields start after the last ')'.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      all.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone between the listing and the read
    }
  }
  return all;
}

// CPU time (user + system, in seconds) of a process and all its
// descendants: the host and WebKit's web and network processes.
export function treeCpuSeconds(root: number): number {
  const all = readAll();
  const inTree = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, { parent }] of all) {
      if (!inTree.has(pid) && inTree.has(parent)) {
        inTree.add(pid);
        grew = true;
      }
    }
  }
  let ticks = 0;
  for (const pid of inTree) ticks += all.get(pid)?.ticks ?? 0;
  return ticks / TICKS_PER_SECOND;
}

// Cores busy over `seconds`: CPU seconds of the tree per wall second.
export async function busyCores(root: number, seconds: number, during?: () => Promise<void>): Promise<number> {
  const startCpu = treeCpuSeconds(root);
  const start = performance.now();
  const work = during?.();
  await new Promise((r) => setTimeout(r, seconds * 1_000));
  await work;
  const wall = (performance.now() - start) / 1_000;
  return (treeCpuSeconds(root) - startCpu) / wall;
}
