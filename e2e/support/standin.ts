import { resolve } from 'node:path';
import { startStandin as start, type RunningStandin } from '../../web/test/standin';
import { BUILD_DIR } from './paths';

// The ports the export and the native host were built to reach.
export const DEFAULT_PORTS = { account: 18321, kevra: 18330, ai: 18331, updates: 18332 } as const;

export type Standin = RunningStandin;

// The stand-in on its default ports, HTTPS with the build's test CA.
// With `updatesDir` the update feed listens too and offers its releases.
export function startStandin(options: { updates?: boolean; updatesDir?: string } = {}): Promise<Standin> {
  const updates = options.updates || options.updatesDir !== undefined;
  return start({
    ports: { ...DEFAULT_PORTS, updates: updates ? DEFAULT_PORTS.updates : 'off' },
    certDir: resolve(BUILD_DIR, 'test-certs'),
    updatesDir: options.updatesDir,
  });
}
