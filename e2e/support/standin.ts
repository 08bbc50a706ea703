import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { BUILD_DIR, REPO_ROOT } from './paths';

const STANDIN = resolve(BUILD_DIR, 'standin', 'standin');
const CERTS = resolve(BUILD_DIR, 'test-certs');

// The ports the export and the native host were built to reach.
export const DEFAULT_PORTS = { account: 18321, kevra: 18330, ai: 18331, updates: 18332 };

export interface Standin {
  accountUrl: string;
  control: (path: string, init?: RequestInit) => Promise<Response>;
  latestCode: (email: string) => Promise<string>;
  stop: () => Promise<void>;
}

// The stand-in of the remote parties on the default ports, with the demo
// configuration and dataset.
export async function startStandin(extraArgs: string[] = []): Promise<Standin> {
  const child: ChildProcessWithoutNullStreams = spawn(STANDIN, [
    '--config', resolve(REPO_ROOT, 'standin', 'config', 'demo.json'),
    '--port', String(DEFAULT_PORTS.account),
    '--kevra-port', String(DEFAULT_PORTS.kevra),
    '--ai-port', String(DEFAULT_PORTS.ai),
    '--updates-port', 'off',
    '--tls-cert', resolve(CERTS, 'server.pem'),
    '--tls-key', resolve(CERTS, 'server.key'),
    '--quiet',
    ...extraArgs,
  ]);
  const output: string[] = [];
  child.stderr.on('data', (chunk: Buffer) => output.push(chunk.toString()));
  await new Promise<void>((ready, fail) => {
    createInterface({ input: child.stdout }).on('line', (line) => {
      output.push(line);
      if (line === 'ready') ready();
    });
    child.on('exit', (code) => fail(new Error(`stand-in ended with ${code}: ${output.join('\n')}`)));
  });
  const accountUrl = `http://127.0.0.1:${DEFAULT_PORTS.account}`;
  const control = (path: string, init?: RequestInit) => fetch(`${accountUrl}/__standin/${path}`, init);
  return {
    accountUrl,
    control,
    async latestCode(email: string) {
      const mail = (await (await control(`mail?to=${encodeURIComponent(email)}`)).json()) as { code?: string }[];
      const code = mail.reverse().find((message) => message.code)?.code;
      if (!code) throw new Error(`no code was sent to ${email}`);
      return code;
    },
    async stop() {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill();
      await exited;
    },
  };
}
