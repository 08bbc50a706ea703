// The time limit every benchmark script runs under: when it passes (or the
// run is interrupted), whatever the script started is killed and it exits
// non-zero, saying so. `beforeExit` may write what was measured so far.
import { killEverythingStarted } from './processes.mjs';

export function timeLimit(minutes, name, beforeExit = () => {}) {
  if (!(minutes > 0)) throw new Error(`${name}: the time limit must be a positive number of minutes, not ${minutes}`);
  const end = (why) => {
    console.error(`\n${name}: ${why}; killing the processes it started and giving up`);
    try {
      beforeExit(why);
    } finally {
      killEverythingStarted();
      process.exit(1);
    }
  };
  const timer = setTimeout(() => end(`time limit of ${minutes} min reached`), minutes * 60_000);
  timer.unref();
  process.once('SIGINT', () => end('interrupted'));
  process.once('SIGTERM', () => end('terminated'));
}
