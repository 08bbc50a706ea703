// Runs the stand-in program and talks to its test endpoints. Used by the
// stand-in's own tests and by the application's integration and end-to-end
// tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';

export interface StandinProcess {
  // The base URL a listener printed ("account", "kevra", "ai", "updates").
  url(listener: string): string;
  accountUrl: string;
  anonKey: string;
  // The folder of the account database's Unix socket.
  databaseDir: string;
  control<T = any>(method: string, path: string, body?: unknown): Promise<T>;
  latestCode(email: string): Promise<string>;
  stop(): Promise<void>;
}

// A suite that needs the stand-in fails when the program is missing: a skipped
// suite would pass without having run.
export async function launchStandin(bin: string, args: string[]): Promise<StandinProcess> {
  if (!existsSync(bin)) throw new Error(`stand-in binary not found at ${bin}: build it with ./scripts/build.sh`);
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = await readUntilReady(child);
  const field = (prefix: string) =>
    lines
      .find((line) => line.startsWith(prefix))
      ?.split(' ')
      .at(-1) ?? '';
  const url = (listener: string) => field(`listening ${listener} `);
  const accountUrl = url('account');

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
    url,
    accountUrl,
    anonKey: field('anon-key '),
    databaseDir: field('database '),
    control,
    async latestCode(email) {
      const mail: Array<{ kind: string; code: string }> = await control('GET', `mail?to=${encodeURIComponent(email)}`);
      const otp = mail.filter((message) => message.kind === 'otp').at(-1);
      if (!otp) throw new Error(`no code was mailed to ${email}`);
      return otp.code;
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null || child.signalCode !== null) return done();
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
    child.once('error', (error) => reject(new Error(`stand-in could not start: ${error.message}`)));
    child.once('exit', (code) => reject(new Error(`stand-in exited with ${code}: ${stderr}`)));
  });
}
