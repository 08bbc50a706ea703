// How long a page script waits while an outside frame floods the bridge:
// 600 messages of 65,000 values, or 1,000 of 4 MiB, each within the single
// message's limits. The peer, measured in the same window in every round,
// is a frame that posts one small message. Two figures each time: the
// longest wait of the page's own 10 ms timer (its thread) and the longest
// round trip of a script the window runs in the page (the window's main
// loop, then the page's).
//
// usage (from the repository root, after ./scripts/build.sh):
//   npx vitest run --config e2e/bench/vitest.config.mts frame-flood
//   FLOOD_BENCH_ROUNDS=9 npx vitest run --config e2e/bench/vitest.config.mts frame-flood
import { writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { floodPage, measureFrame, type FloodKind } from '../support/frame-flood';
import { ARTIFACTS_DIR } from '../support/paths';

const ROUNDS = Number(process.env.FLOOD_BENCH_ROUNDS ?? 5);
const KINDS: FloodKind[] = ['quiet', 'values', 'bytes'];

let server: Server;
let origin = '';
let app: DesktopApp;
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

beforeAll(async () => {
  server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(floodPage((request.url ?? '/quiet').slice(1) as FloodKind));
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const address = server.address();
  origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  app = await DesktopApp.start();
  await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
});
afterAll(async () => {
  await app?.quit();
  await new Promise((r) => server?.close(r));
});

it(
  'measures how long a page script waits under a frame flood',
  async () => {
    const figures: Record<string, { pageGapMs: number[]; scriptAnswerMs: number[] }> = {};
    for (let round = 0; round < ROUNDS; round++) {
      // The order turns each round, so that none always follows another.
      const order = KINDS.map((_, i) => KINDS[(i + round) % KINDS.length]);
      for (const kind of order) {
        const outcome = await measureFrame(app, `${origin}/${kind}`);
        const entry = (figures[kind] ??= { pageGapMs: [], scriptAnswerMs: [] });
        entry.pageGapMs.push(outcome.pageGapMs);
        entry.scriptAnswerMs.push(outcome.scriptAnswerMs);
        await new Promise((r) => setTimeout(r, 1_500)); // every budget back in full
      }
    }
    const quiet = figures.quiet;
    const rows = KINDS.map((kind) => {
      const { pageGapMs, scriptAnswerMs } = figures[kind];
      const ratio = (values: number[], peer: number[]) =>
        median(values.map((value, round) => value / Math.max(peer[round], 1)));
      return {
        kind,
        pageGapMs: median(pageGapMs),
        scriptAnswerMs: median(scriptAnswerMs),
        pageGapRatio: ratio(pageGapMs, quiet.pageGapMs),
        scriptAnswerRatio: ratio(scriptAnswerMs, quiet.scriptAnswerMs),
        rounds: { pageGapMs, scriptAnswerMs },
      };
    });
    console.log(
      `\nFrame floods, ${ROUNDS} rounds, median ms (median of per-round ratios to the quiet frame):\n` +
        rows
          .map(
            (r) =>
              `${r.kind}: page timer gap ${r.pageGapMs.toFixed(0)} (${r.pageGapRatio.toFixed(2)}), ` +
              `script answer ${r.scriptAnswerMs.toFixed(0)} (${r.scriptAnswerRatio.toFixed(2)})`,
          )
          .join('\n'),
    );
    writeFileSync(join(ARTIFACTS_DIR, 'frame-flood.json'), JSON.stringify(rows, null, 2));
    expect(rows).toHaveLength(KINDS.length);
  },
  ROUNDS * 200_000,
);
