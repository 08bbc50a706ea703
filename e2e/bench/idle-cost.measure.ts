// Idle cost of the dashboard in the desktop window (software WebGL under
// Xvfb): CPU of the whole process tree (host, web and network processes)
// over 10 s of nobody touching it, and the globe's frame rate and CPU while
// it is dragged. The globe's peer, measured in the same run, is a loop that
// draws every display frame, as the globe did before it drew on demand: a
// page script asks the globe for a frame on every display frame.
//
// usage (from the repository root, after ./scripts/build.sh):
//   npx vitest run --config e2e/bench/vitest.config.mts
//   IDLE_BENCH_ROUNDS=5 npx vitest run --config e2e/bench/vitest.config.mts
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { ASK_GLOBE_FRAME, globeCanvasBox, removeLens, scrollLensIntoView } from '../support/geography-page';
import type { CanvasBox } from '../support/globe-projection';
import { ARTIFACTS_DIR } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { seedUserWithKevra, signIn } from '../support/sign-in';
import { addLensAndWait, framesDrawn, GLOBE, lensesLoaded, pause, settleGlobe, SIX_LENSES } from './dashboard-lenses';
import { busyCores } from './process-tree-cpu';

const ROUNDS = Number(process.env.IDLE_BENCH_ROUNDS ?? 3);
const SECONDS = 10;
const everyFrame = (on: boolean) => `
  window.__everyFrame = ${on};
  if (!${on}) return true;
  const poke = () => {
    if (!window.__everyFrame) return;
    ${ASK_GLOBE_FRAME}
    requestAnimationFrame(poke);
  };
  requestAnimationFrame(poke);
  return true;`;

type Figures = Record<string, number[]>;

let standin: Standin;
let app: DesktopApp;
const figures: Figures = {};
const note = (name: string, value: number) => (figures[name] ??= []).push(value);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A continuous left-button drag back and forth over the globe for `seconds`,
// one pointer step every 16 ms, as one xdotool command.
function drag(centre: { x: number; y: number }, seconds: number): Promise<void> {
  const args = ['mousemove', String(centre.x), String(centre.y), 'mousedown', '1'];
  const steps = Math.round((seconds * 1_000) / 16);
  for (let i = 0; i < steps; i++) {
    const step = Math.floor(i / 40) % 2 === 0 ? '6' : '-6';
    args.push('mousemove_relative', '--', step, '0', 'sleep', '0.016');
  }
  args.push('mouseup', '1');
  const child = spawn('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
  return new Promise((resolve, reject) => {
    child.on('exit', () => resolve());
    child.on('error', reject);
  });
}

async function globeCentre(): Promise<{ x: number; y: number }> {
  const box = await app.run<CanvasBox>(globeCanvasBox);
  const { x, y } = app.windowGeometry();
  return { x: Math.round(x + box.left + box.width / 2), y: Math.round(y + box.top + box.height / 2) };
}

beforeAll(async () => {
  standin = await startStandin();
  const email = `idle.${Date.now()}@example.com`;
  await seedUserWithKevra(standin, email);
  app = await DesktopApp.start();
  await signIn(app, standin, email);
  for (const [i, name] of SIX_LENSES.entries()) await addLensAndWait(app, name, i + 1);
}, 300_000);

afterAll(async () => {
  await app?.quit();
  await standin?.stop();
});

it(
  'measures the idle dashboard and the dragged globe',
  async () => {
    const { x, y } = app.windowGeometry();
    const away = () => app.xdotool(['mousemove', String(x + 5), String(y + 5)]);
    for (let round = 0; round < ROUNDS; round++) {
      away();
      await pause(2_000);
      note('a: six lenses, no globe, idle', await busyCores(app.pid, SECONDS));

      await addLensAndWait(app, GLOBE, 7);
      await app.run(scrollLensIntoView(GLOBE));
      await settleGlobe(app);
      note('b: seven lenses, globe in view, idle', await busyCores(app.pid, SECONDS));

      await app.run(scrollLensIntoView('Total Revenue'));
      await pause(1_000);
      note('c: seven lenses, globe out of view, idle', await busyCores(app.pid, SECONDS));

      await app.run(scrollLensIntoView(GLOBE));
      await settleGlobe(app);
      await app.run(everyFrame(true));
      let before = await app.run<number>(framesDrawn);
      note('peer: globe in view, drawn every frame, idle', await busyCores(app.pid, SECONDS));
      note('peer: frames a second, idle', ((await app.run<number>(framesDrawn)) - before) / SECONDS);
      await app.run(everyFrame(false));
      await settleGlobe(app);

      const centre = await globeCentre();
      before = await app.run<number>(framesDrawn);
      note('drag: CPU, on demand', await busyCores(app.pid, SECONDS, () => drag(centre, SECONDS)));
      note('drag: frames a second, on demand', ((await app.run<number>(framesDrawn)) - before) / SECONDS);
      await settleGlobe(app);

      await app.run(everyFrame(true));
      before = await app.run<number>(framesDrawn);
      note('drag: CPU, drawn every frame', await busyCores(app.pid, SECONDS, () => drag(centre, SECONDS)));
      note('drag: frames a second, drawn every frame', ((await app.run<number>(framesDrawn)) - before) / SECONDS);
      await app.run(everyFrame(false));
      away();

      await app.run(removeLens(GLOBE));
      await app.waitFor(lensesLoaded(6), 30_000);
    }

    const rows = Object.entries(figures).map(([name, values]) => ({ name, median: median(values), values }));
    const lines = rows.map(
      ({ name, median: value, values }) =>
        `${name.padEnd(48)} ${value.toFixed(3).padStart(8)}   [${values.map((v) => v.toFixed(3)).join(', ')}]`,
    );
    console.log(
      `\nIdle cost, ${ROUNDS} rounds of ${SECONDS} s (cores, or frames a second), median [each round]:\n${lines.join('\n')}`,
    );
    writeFileSync(join(ARTIFACTS_DIR, 'idle-cost.json'), JSON.stringify(rows, null, 2));
    expect(rows.length).toBeGreaterThan(0);
  },
  ROUNDS * 300_000,
); // each round measures for 60 s and waits for the globe to settle five times
