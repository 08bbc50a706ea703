// Starts a stand-in on free loopback ports for one test file and offers its test endpoints.
import { type ChildProcess, spawn } from 'node:child_process';
import { join } from 'node:path';
import { inject } from 'vitest';

export interface Standin {
  accountUrl: string;
  kevraUrl: string;
  aiUrl: string;
  updatesUrl: string;
  anonKey: string;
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
  const child = spawn(
    env.bin,
    [
      '--config', env.configPath,
      '--port', '0', '--kevra-port', '0', '--ai-port', '0', '--updates-port', '0',
      '--tls-cert', join(env.certDir, 'server.pem'),
      '--tls-key', join(env.certDir, 'server.key'),
      '--updates-dir', env.feedDir,
      '--quiet',
      ...extraArgs,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const lines = await readUntilReady(child);
  const url = (name: string) => lines.find((l) => l.startsWith(`listening ${name} `))!.split(' ')[2];
  const accountUrl = url('account');

  const control = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${accountUrl}/__standin/${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`stand-in ${method} ${path}: ${res.status} ${text}`);
    return JSON.parse(text);
  };

  return {
    accountUrl,
    kevraUrl: url('kevra'),
    aiUrl: url('ai'),
    updatesUrl: url('updates'),
    anonKey: lines.find((l) => l.startsWith('anon-key '))!.split(' ')[1],
    caFile: join(env.certDir, 'ca.pem'),
    feedDir: env.feedDir,
    updatePublicKey: env.updatePublicKey,
    control,
    mail: (to) => control('GET', `mail?to=${encodeURIComponent(to)}`),
    async latestCode(to) {
      const messages = await control('GET', `mail?to=${encodeURIComponent(to)}`);
      const otp = messages.filter((m: any) => m.kind === 'otp').at(-1);
      if (!otp) throw new Error(`no code was mailed to ${to}`);
      return otp.code;
    },
    requests: (filter = {}) =>
      control('GET', `requests?${new URLSearchParams(filter as Record<string, string>)}`),
    seed: (body) => control('POST', 'seed', body),
    reset: async () => {
      await control('POST', 'reset');
    },
    stop: () =>
      new Promise<void>((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
      }),
  };
}

function readUntilReady(child: ChildProcess): Promise<string[]> {
  return new Promise((resolve, reject) => {
    const lines: string[] = [];
    let buffer = '';
    let stderr = '';
    child.stderr!.on('data', (chunk) => (stderr += chunk));
    child.stdout!.on('data', (chunk) => {
      buffer += chunk;
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        lines.push(line);
        if (line === 'ready') resolve(lines);
      }
    });
    child.once('exit', (code) => reject(new Error(`stand-in exited with ${code}: ${stderr}`)));
  });
}
