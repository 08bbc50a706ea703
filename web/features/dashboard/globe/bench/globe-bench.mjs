#!/usr/bin/env node
// Benchmark of the globe in the desktop window (software WebGL under Xvfb):
// set-up time including texture loading, decoding and upload, and frame
// time with 2,000 markers, each beside a peer measured in the same run: the
// same renderer drawing an empty scene on a canvas of the same size.
//
// usage (from the repository root, after ./scripts/build.sh):
//   node web/features/dashboard/globe/bench/globe-bench.mjs [markers=2000] [runs=3] [--time-limit <min>=4 a run]
// On the time limit it kills the window and Xvfb and exits with status 1.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { parseArgs } from 'node:util';
import { build } from 'vite';
import { startXvfb } from '../../../../../scripts/bench/processes.mjs';
import { timeLimit } from '../../../../../scripts/bench/time-limit.mjs';

const webDir = resolve(import.meta.dirname, '../../../..');
const repoRoot = resolve(webDir, '..');
const harness = join(repoRoot, 'build', 'native', 'tests', 'veltrano_window_harness');
const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { 'time-limit': { type: 'string' } },
});
const markerCount = Number(positionals[0] ?? 2000);
const runs = Number(positionals[1] ?? 3);
timeLimit(Number(options['time-limit'] ?? 4 * runs), 'globe-bench.mjs');
// About the globe area of the world lens in the 1700 px window.
const CANVAS_WIDTH = 1100;
const FRAMES = 180;

async function bundle() {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    resolve: { alias: { '@': webDir } },
    build: {
      write: false,
      minify: true,
      lib: {
        entry: join(import.meta.dirname, 'globeBenchPage.ts'),
        formats: ['iife'],
        name: 'GlobeBench',
        fileName: 'globe-bench',
      },
    },
  });
  return result[0].output[0].code;
}

async function startWindow(display) {
  const home = mkdtempSync(join(tmpdir(), 'veltrano-globe-bench-'));
  const child = spawn(harness, [], {
    env: { PATH: process.env.PATH, HOME: home, DISPLAY: display, LANG: 'C.UTF-8' },
    cwd: home,
  });
  const lines = createInterface({ input: child.stdout });
  const waiting = new Map();
  let id = 0;
  const ready = new Promise((r) =>
    lines.on('line', (line) => {
      const message = JSON.parse(line);
      if (message.ready) return r();
      waiting.get(message.id)?.(message);
    }),
  );
  const run = (script) =>
    new Promise((r, reject) => {
      const key = ++id;
      waiting.set(key, (m) => (m.ok ? r(m.value) : reject(new Error(m.error))));
      child.stdin.write(JSON.stringify({ id: key, script }) + '\n');
    });
  await ready;
  const quit = async () => {
    child.stdin.write(JSON.stringify({ id: ++id, quit: true }) + '\n');
    await new Promise((r) => child.once('exit', r));
    rmSync(home, { recursive: true, force: true });
  };
  return { run, quit };
}

const code = await bundle();
const { display, server } = await startXvfb();
const results = [];
try {
  for (let i = 0; i < runs; i++) {
    const window = await startWindow(display);
    try {
      while (!(await window.run('return document.readyState === "complete" && !!window.next').catch(() => false))) {
        await new Promise((r) => setTimeout(r, 50));
      }
      await window.run(`(0, eval)(${JSON.stringify(code)}); return true;`);
      // Alternate the order so neither side always runs on a warmer process.
      const peerFirst = i % 2 === 1;
      const peer = () => window.run(`return GlobeBench.emptyScene(${CANVAS_WIDTH}, ${FRAMES});`);
      const globe = () => window.run(`return GlobeBench.globe(${markerCount}, ${CANVAS_WIDTH}, ${FRAMES});`);
      const empty = peerFirst ? await peer() : null;
      const measured = await globe();
      results.push({ globe: measured, empty: empty ?? (await peer()) });
    } finally {
      await window.quit();
    }
  }
} finally {
  server.kill();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (pick) => median(results.map(pick));
const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`globe with ${markerCount} markers on a ${results[0].globe.canvas} canvas, median of ${runs} window runs`);
console.log(
  `set-up: engine and layers built ${ms(figure((r) => r.globe.builtMs))}; both textures loaded ${ms(figure((r) => r.globe.texturesLoadedMs))}; first textured frame done ${ms(figure((r) => r.globe.firstTexturedFrameMs))} (upload frame ${ms(figure((r) => r.globe.uploadFrameMs))})`,
);
console.log(`peer set-up (empty scene, same renderer): first frame done ${ms(figure((r) => r.empty.firstFrameMs))}`);
console.log(
  `frame interval: globe ${ms(figure((r) => r.globe.frameIntervalMeanMs))} mean / ${ms(figure((r) => r.globe.frameIntervalMedianMs))} median; empty ${ms(figure((r) => r.empty.frameIntervalMeanMs))} mean; ratio ${figure((r) => r.globe.frameIntervalMeanMs / r.empty.frameIntervalMeanMs).toFixed(2)}`,
);
console.log(
  `draw with read-back: globe ${ms(figure((r) => r.globe.drawWithReadbackMedianMs))}; empty ${ms(figure((r) => r.empty.drawWithReadbackMedianMs))}; ratio ${figure((r) => r.globe.drawWithReadbackMedianMs / r.empty.drawWithReadbackMedianMs).toFixed(1)}`,
);
console.log(`frame interval while zooming (dots easing): ${ms(figure((r) => r.globe.glideFrameIntervalMeanMs))}`);
console.log(JSON.stringify(results));
