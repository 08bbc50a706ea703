import type { ChildProcess } from 'node:child_process';

export interface ProcessEntry {
  pid: number;
  parent: number;
  group: number;
  ticks: number;
}
export interface TreeOptions {
  home?: string;
}
export declare function startXvfb(): Promise<{ display: string; server: ChildProcess }>;
export declare function processTable(): ProcessEntry[];
export declare function processTree(root: number, options?: TreeOptions): number[];
export interface ProcessMemory {
  pid: number;
  name: string;
  rssMiB: number;
  pssMiB: number;
}
export declare function treeMemory(
  root: number,
  options?: TreeOptions,
): { rssMiB: number; pssMiB: number; processes: number; byProcess: ProcessMemory[] };
export declare function endTree(root: number, options?: TreeOptions, graceMs?: number): Promise<void>;
export declare function killEverythingStarted(): void;
