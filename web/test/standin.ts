// Starts the account-service stand-in (standin/) on free loopback ports for
// integration tests and benchmarks, and reads its request log and outbox.
import { resolve } from 'node:path';
import { launchStandin } from '../../standin/client/standin-process';

const REPO_ROOT = resolve(import.meta.dirname, '../..');
export const STANDIN_BIN = resolve(REPO_ROOT, process.env.STANDIN_BIN ?? 'build/standin/standin');
const DEMO_CONFIG = resolve(REPO_ROOT, 'standin/config/demo.json');

export interface LoggedRequest {
  listener: string;
  method: string;
  path: string;
  query: string;
  headers: Record<string, string>;
  body: any;
  status: number | null;
}

export interface StandinSwitch {
  path: string;
  method?: string;
  status?: number;
  body?: unknown;
  times?: number;
  hang?: boolean;
}

export interface RunningStandin {
  accountUrl: string;
  anonKey: string;
  control<T = any>(method: string, path: string, body?: unknown): Promise<T>;
  requests(path?: string): Promise<LoggedRequest[]>;
  clearRequests(): Promise<void>;
  setSwitches(switches: StandinSwitch[]): Promise<void>;
  clearSwitches(): Promise<void>;
  latestCode(email: string): Promise<string>;
  stop(): Promise<void>;
}

export interface StandinOptions {
  // Another stand-in program than the build's (a benchmark's peer).
  bin?: string;
  dataset?: string;
  // Fixed ports for builds that reach the stand-in at its defaults; free
  // ports otherwise ("off" leaves a listener out).
  ports?: { account: number | 'off'; kevra: number | 'off'; ai: number | 'off'; updates: number | 'off' };
  // Folder of server.pem and server.key for the HTTPS listeners.
  certDir?: string;
  // Folder of signed releases that the update feed offers.
  updatesDir?: string;
}

export async function startStandin(options: StandinOptions = {}): Promise<RunningStandin> {
  const ports = options.ports ?? { account: 0, kevra: 0, ai: 0, updates: 0 };
  const args = [
    '--config',
    DEMO_CONFIG,
    '--port',
    String(ports.account),
    '--kevra-port',
    String(ports.kevra),
    '--ai-port',
    String(ports.ai),
    '--updates-port',
    String(ports.updates),
    '--quiet',
  ];
  if (options.dataset) args.push('--dataset', options.dataset);
  if (options.updatesDir) args.push('--updates-dir', options.updatesDir);
  if (options.certDir) {
    args.push(
      '--tls-cert',
      resolve(options.certDir, 'server.pem'),
      '--tls-key',
      resolve(options.certDir, 'server.key'),
    );
  }
  const standin = await launchStandin(options.bin ?? STANDIN_BIN, args);
  const { control } = standin;
  return {
    accountUrl: standin.accountUrl,
    anonKey: standin.anonKey,
    control,
    requests: (path) => control('GET', `requests?${new URLSearchParams(path ? { path } : {})}`),
    clearRequests: () => control('DELETE', 'requests'),
    setSwitches: (switches) => control('POST', 'control', { switches }),
    clearSwitches: () => control('DELETE', 'control'),
    latestCode: standin.latestCode,
    stop: standin.stop,
  };
}
