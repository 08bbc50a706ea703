import { spawnSync } from 'node:child_process';

// How many pixels of two images of one size differ by more than a few
// percent of the colour range (ImageMagick's absolute-error count).
export function differingPixels(first: string, second: string, fuzz = '3%'): number {
  const result = spawnSync('/usr/bin/compare', ['-metric', 'AE', '-fuzz', fuzz, first, second, 'null:']);
  // compare exits 0 for equal images, 1 for different ones, 2 on an error.
  if (result.status === 2 || result.status === null) throw new Error(`compare failed: ${result.stderr.toString()}`);
  const count = Number.parseFloat(result.stderr.toString());
  if (!Number.isFinite(count)) throw new Error(`compare printed no count: ${result.stderr.toString()}`);
  return count;
}
