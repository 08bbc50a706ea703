// Starts the account-service stand-in (standin/) on free loopback ports for
// integration tests and benchmarks, and reads its request log and outbox.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

const REPO_ROOT = resolve(import.meta.dirname, '../..');
export const STANDIN_BIN = resolve(REPO_ROOT, process.env.STANDIN_BIN ?? 'build/standin/standin');
const DEMO_CONFIG = resolve(REPO_ROOT, 'standin/config/demo.json');

export const standinAvailable = () => existsSync(STANDIN_BIN);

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
  dataset?: string;
  // Fixed ports for builds that reach the stand-in at its defaults; free
  // ports otherwise ("off" leaves a listener out).
  ports?: { account: number | 'off'; kevra: number | 'off'; ai: number | 'off'; updates: number | 'off' };
  // Folder of server.pem and server.key for the HTTPS listeners.
  certDir?: string;
}

export async function startStandin(options: StandinOptions = {}): Promise<RunningStandin> {
  const ports = options.ports ?? { account: 0, kevra: 0, ai: 0, updates: 0 };
  const args = ['--config', DEMO_CONFIG, '--port', String(ports.account), '--kevra-port', String(ports.kevra),
    '--ai-port', String(ports.ai), '--updates-port', String(ports.updates), '--quiet'];
  if (options.dataset) args.push('--dataset', options.dataset);
  if (options.certDir) {
    args.push('--tls-cert', resolve(options.certDir, 'server.pem'), '--tls-key', resolve(options.certDir, 'server.key'));
  }
  const child = spawn(STANDIN_BIN, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = await readUntilReady(child);
  const field = (prefix: string) => lines.find((line) => line.startsWith(prefix))!.split(' ').at(-1)!;
  const accountUrl = field('listening account ');

  const control = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${accountUrl}/__standin/${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`stand-in ${method} ${path}: ${res.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };

  return {
    accountUrl,
    anonKey: field('anon-key '),
    control,
    requests: (path) => control('GET', `requests?${new URLSearchParams(path ? { path } : {})}`),
    clearRequests: () => control('DELETE', 'requests'),
    setSwitches: (switches) => control('POST', 'control', { switches }),
    clearSwitches: () => control('DELETE', 'control'),
    async latestCode(email) {
      const mail: Array<{ kind: string; code: string }> = await control('GET', `mail?to=${encodeURIComponent(email)}`);
      const otp = mail.filter((m) => m.kind === 'otp').at(-1);
      if (!otp) throw new Error(`no code was mailed to ${email}`);
      return otp.code;
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      }),
  };
}

function readUntilReady(child: ChildProcess): Promise<string[]> {
  return new Promise((resolveLines, reject) => {
    const lines: string[] = [];
    let buffer = '';
    let stderr = '';
    child.stderr!.on('data', (chunk) => (stderr += chunk));
    child.stdout!.on('data', (chunk) => {
      buffer += chunk;
      for (let nl = buffer.indexOf('\n'); nl >= 0; nl = buffer.indexOf('\n')) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        lines.push(line);
        if (line === 'ready') resolveLines(lines);
      }
    });
    child.once('exit', (code) => reject(new Error(`stand-in exited with ${code}: ${stderr}`)));
  });
}
