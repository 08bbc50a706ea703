// Building the dashboard the window benchmarks measure, in the desktop
// window or in Chromium, through page scripts run by whichever drives the page.
import { addLens, framesDrawn, settledGlobe } from '../support/geography-page';

export { framesDrawn };

export interface PageScripts {
  run<T = unknown>(body: string): Promise<T>;
  waitFor<T = unknown>(body: string, timeoutMs?: number): Promise<T>;
}

export const SIX_LENSES = [
  'Total Revenue',
  'Revenue Over Time',
  'Revenue per Artist',
  'Top Artists',
  'Revenue Per Country',
  'Total Agency Commission Revenue',
];
export const GLOBE = 'The Globe';

export const GLOBE_CANVAS = `document.querySelector('[data-testid="globe-canvas"] canvas')`;

export const lensesLoaded = (count: number) => `
  const lenses = document.querySelectorAll('.lens-container');
  return lenses.length === ${count} && ![...lenses].some((lens) => lens.querySelector('[role=status]'));`;

export const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Adds the lens type `name` as the `count`th lens and waits until every lens shows its figures.
export async function addLensAndWait(page: PageScripts, name: string, count: number): Promise<void> {
  await page.waitFor(addLens(name));
  await page.waitFor(`return !document.querySelector('[role="dialog"]')`);
  await page.waitFor(lensesLoaded(count), 60_000);
}

// Waits until the globe has drawn nothing for a second.
export async function settleGlobe(page: PageScripts): Promise<void> {
  await settledGlobe((body) => page.run<number>(body));
}
