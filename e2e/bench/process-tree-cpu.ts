import { execFileSync } from 'node:child_process';
import { processTable, processTree } from '../../scripts/bench/processes.mjs';

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// CPU time (user + system, in seconds) of a process and all its
// descendants: the host and WebKit's web and network processes.
export function treeCpuSeconds(root: number): number {
  const ticks = new Map(processTable().map(({ pid, ticks }) => [pid, ticks]));
  return processTree(root).reduce((sum, pid) => sum + (ticks.get(pid) ?? 0), 0) / TICKS_PER_SECOND;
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
