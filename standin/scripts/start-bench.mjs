// How long a stand-in takes to start (to its "ready" line) and to stop, against a peer program
// started the same way in the same run, in alternating order:
//   node standin/scripts/start-bench.mjs <peer binary> [rounds=10] [binary=build/standin/standin]
// Run it inside a private network namespace (the stand-ins bind free loopback ports only).
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';
import { median, medianInterval } from '../../scripts/bench/median-interval.mjs';

const repoRoot = resolve(import.meta.dirname, '../..');
const [peer, rounds = '10', subject = resolve(repoRoot, 'build/standin/standin')] = process.argv.slice(2);
if (!peer) {
  console.error('usage: node standin/scripts/start-bench.mjs <peer binary> [rounds] [binary]');
  process.exit(2);
}
const args = ['--config', resolve(repoRoot, 'standin/config/demo.json'), '--quiet'];
for (const flag of ['--port', '--kevra-port', '--ai-port', '--updates-port']) args.push(flag, '0');
// A stand-in stopped at the very moment it is ready can miss the signal in its HTTP library.
const SETTLE_MS = 300;

function run(bin) {
  return new Promise((resolveRun, reject) => {
    const started = performance.now();
    const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.once('error', reject);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (!/^ready$/m.test(out)) return;
      const ready = performance.now() - started;
      child.stdout.removeAllListeners('data');
      setTimeout(() => {
        const stopping = performance.now();
        child.once('exit', () => resolveRun({ ready, stop: performance.now() - stopping }));
        child.kill('SIGTERM');
      }, SETTLE_MS);
    });
  });
}

const runs = { subject: [], peer: [] };
for (let i = 0; i < Number(rounds); i++) {
  const order = i % 2 ? ['peer', 'subject'] : ['subject', 'peer'];
  for (const which of order) runs[which].push(await run(which === 'subject' ? subject : peer));
}
const figure = (key) => {
  const added = runs.subject.map((r, i) => r[key] - runs.peer[i][key]);
  const interval = medianInterval(added);
  return {
    subject: median(runs.subject.map((r) => r[key])),
    peer: median(runs.peer.map((r) => r[key])),
    added: median(added),
    interval: interval && [interval.low, interval.high],
  };
};
const ms = (v) => `${v.toFixed(0)} ms`;
for (const key of ['ready', 'stop']) {
  const f = figure(key);
  console.log(
    `${key}: ${ms(f.subject)} against ${ms(f.peer)}, added ${ms(f.added)}` +
      (f.interval ? ` (95 % interval ${ms(f.interval[0])} to ${ms(f.interval[1])})` : ''),
  );
}
