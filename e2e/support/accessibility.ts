import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { ARTIFACTS_DIR } from './paths';

// axe-core, the accessibility engine, run in the page as it stands. A serious
// or critical finding fails the test; every finding of the state is written
// to test-artifacts/ for the record.

const AXE_FILE = createRequire(__filename).resolve('axe-core/axe.min.js');
let axeSource: string | null = null;
const source = () => (axeSource ??= readFileSync(AXE_FILE, 'utf8'));

const FAILING_IMPACTS = ['serious', 'critical'];

interface AxeNode {
  target: unknown[];
  html: string;
  failureSummary?: string;
}
export interface AxeViolation {
  id: string;
  impact: string | null;
  help: string;
  nodes: AxeNode[];
}

// A page that axe can be put into and run in: the window (through the
// harness's script channel) or a Chromium tab.
export interface AxeHost {
  run<T = unknown>(body: string): Promise<T>;
  inject(): Promise<void>;
}

// The window harness runs function bodies: the engine goes in as one of them.
export function windowHost(app: { run<T = unknown>(body: string): Promise<T> }): AxeHost {
  return {
    run: (body) => app.run(body),
    inject: async () => {
      if (await app.run<boolean>('return !!window.axe;')) return;
      await app.run(`${source()}\n;return !!window.axe;`);
    },
  };
}

export function chromiumHost(page: Page): AxeHost {
  return {
    run: (body) => page.evaluate((code) => new Function(`return (async () => { ${code} })()`)(), body),
    inject: async () => {
      if (await page.evaluate(() => 'axe' in window)) return;
      await page.addScriptTag({ path: AXE_FILE });
    },
  };
}

// Finished transitions only: a rule must not judge a colour halfway through a fade.
const RUN_AXE = `
  await Promise.all(document.getAnimations()
    .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
    .map((animation) => animation.finished.catch(() => undefined)));
  const results = await window.axe.run(document, { resultTypes: ['violations'] });
  return results.violations.map((v) => ({
    id: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.map((n) => ({ target: n.target, html: n.html, failureSummary: n.failureSummary })),
  }));`;

export function describeViolations(violations: AxeViolation[]): string {
  return violations
    .map((v) => {
      const nodes = v.nodes.map((n) => `    ${JSON.stringify(n.target)} ${n.html.replace(/\s+/g, ' ').slice(0, 300)}`);
      return `  ${v.id} (${v.impact}): ${v.help}\n${nodes.join('\n')}`;
    })
    .join('\n');
}

// Runs axe on the page and fails on any serious or critical finding, naming
// the rule and each element.
export async function expectAccessible(host: AxeHost, state: string): Promise<AxeViolation[]> {
  await host.inject();
  const violations = await host.run<AxeViolation[]>(RUN_AXE);
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  writeFileSync(join(ARTIFACTS_DIR, `axe-${state}.json`), JSON.stringify(violations, null, 2));
  const failing = violations.filter((v) => FAILING_IMPACTS.includes(v.impact ?? ''));
  if (failing.length > 0) {
    throw new Error(
      `axe finds ${failing.length} serious or critical problem(s) on "${state}":\n${describeViolations(failing)}`,
    );
  }
  return violations;
}
