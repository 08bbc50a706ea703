// Starts a stand-in on free loopback ports for one test file and offers its test endpoints.
import { join } from 'node:path';
import { inject } from 'vitest';
import { launchStandin } from '../../client/standin-process';

export interface Standin {
  accountUrl: string;
  kevraUrl: string;
  aiUrl: string;
  updatesUrl: string;
  anonKey: string;
  databaseDir: string;
  caFile: string;
  feedDir: string;
  updatePublicKey: string;
  stop(): Promise<void>;
  control<T = any>(method: string, path: string, body?: unknown): Promise<T>;
  mail(to: string): Promise<any[]>;
  latestCode(to: string): Promise<string>;
  requests(filter?: { listener?: string; path?: string }): Promise<any[]>;
  seed(body: unknown): Promise<any>;
  reset(): Promise<void>;
}

export async function startStandin(extraArgs: string[] = []): Promise<Standin> {
  const env = inject('standin');
  const standin = await launchStandin(env.bin, [
    '--config',
    env.configPath,
    '--port',
    '0',
    '--kevra-port',
    '0',
    '--ai-port',
    '0',
    '--updates-port',
    '0',
    '--tls-cert',
    join(env.certDir, 'server.pem'),
    '--tls-key',
    join(env.certDir, 'server.key'),
    '--updates-dir',
    env.feedDir,
    '--quiet',
    ...extraArgs,
  ]);
  const { control } = standin;
  return {
    accountUrl: standin.accountUrl,
    kevraUrl: standin.url('kevra'),
    aiUrl: standin.url('ai'),
    updatesUrl: standin.url('updates'),
    anonKey: standin.anonKey,
    databaseDir: standin.databaseDir,
    caFile: join(env.certDir, 'ca.pem'),
    feedDir: env.feedDir,
    updatePublicKey: env.updatePublicKey,
    control,
    mail: (to) => control('GET', `mail?to=${encodeURIComponent(to)}`),
    latestCode: standin.latestCode,
    requests: (filter = {}) => control('GET', `requests?${new URLSearchParams(filter as Record<string, string>)}`),
    seed: (body) => control('POST', 'seed', body),
    reset: async () => {
      await control('POST', 'reset');
    },
    stop: standin.stop,
  };
}
