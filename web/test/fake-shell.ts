// A stand-in for the desktop shell's command bridge in jsdom tests: answers
// is_desktop and the store commands from memory, carries out the HTTP
// commands with Node's own fetch (so the page's account-service requests,
// which go through the shell in the window, reach the test's stand-in), and
// records every call.
// Every call and answer is held to the contract table: a command it does not
// have, arguments or an answer of another shape, or a code the command may
// not fail with fails the test.
import { expect } from 'vitest';
import type { ShellErrorCode } from '@/lib/desktop/invoke';
import { argsMismatch, errorCodes, hasCommand, resultMismatch } from './shell-contract';

type Message = { cmd: string; args: Record<string, unknown> };
type Reply = { ok: true; value: unknown } | { ok: false; error: string; code: string };
type Failure = { message: string; code: ShellErrorCode };
type Handler = (args: Record<string, unknown>) => unknown;
type ClientConfig = { method: string; url: string; headers: [string, string][]; data: string | null };

// A handler's refusal, answered as the shell answers a command that failed.
class CommandFailure extends Error {}

// Node's fetch, taken before any test replaces the page's.
const nodeFetch = globalThis.fetch.bind(globalThis);

// The HTTP service's five commands over Node's fetch: a body is handed over
// whole, in one piece that says it is the last.
function httpHandlers(nextRid: () => number): [string, Handler][] {
  const described = new Map<number, ClientConfig>();
  const bodies = new Map<number, Uint8Array>();
  return [
    [
      'plugin:http|fetch',
      ({ clientConfig }) => {
        const rid = nextRid();
        described.set(rid, clientConfig as ClientConfig);
        return rid;
      },
    ],
    [
      'plugin:http|fetch_send',
      async ({ rid }) => {
        const config = described.get(Number(rid));
        if (!config) throw new CommandFailure(`no request with id ${String(rid)}`);
        described.delete(Number(rid));
        const response = await nodeFetch(config.url, {
          method: config.method,
          headers: config.headers,
          body: config.data === null ? undefined : Buffer.from(config.data, 'base64'),
        }).catch((error: unknown) => {
          throw new CommandFailure(error instanceof Error ? error.message : String(error));
        });
        bodies.set(Number(rid), new Uint8Array(await response.arrayBuffer()));
        return {
          status: response.status,
          statusText: response.statusText,
          url: response.url,
          headers: [...response.headers],
          rid: Number(rid),
        };
      },
    ],
    [
      'plugin:http|fetch_read_body',
      ({ rid }) => {
        const body = bodies.get(Number(rid));
        if (!body) throw new CommandFailure(`no response body with id ${String(rid)}`);
        bodies.delete(Number(rid));
        return { data: Buffer.from(body).toString('base64'), done: true };
      },
    ],
    ['plugin:http|fetch_cancel', ({ rid }) => void described.delete(Number(rid))],
    ['plugin:http|fetch_cancel_body', ({ rid }) => void bodies.delete(Number(rid))],
  ];
}

export interface FakeShell {
  calls: Message[];
  files: Map<string, Record<string, unknown>>;
  failNext: (command: string, message: string, code?: ShellErrorCode) => void;
  handlers: Map<string, Handler>;
  uninstall: () => void;
}

export function installFakeShell(): FakeShell {
  const calls: Message[] = [];
  const files = new Map<string, Record<string, unknown>>();
  const open = new Map<number, { path: string; data: Record<string, unknown> }>();
  const failures = new Map<string, Failure>();
  let nextRid = 1;
  const handlers = new Map<string, Handler>([
    ['is_desktop', () => true],
    [
      'plugin:store|load',
      ({ path }) => {
        const rid = nextRid++;
        open.set(rid, { path: String(path), data: { ...(files.get(String(path)) ?? {}) } });
        return rid;
      },
    ],
    [
      'plugin:store|get',
      ({ rid, key }) => {
        const data = open.get(Number(rid))!.data;
        return String(key) in data ? [data[String(key)], true] : [null, false];
      },
    ],
    ['plugin:store|set', ({ rid, key, value }) => void (open.get(Number(rid))!.data[String(key)] = value)],
    [
      'plugin:store|delete',
      ({ rid, key }) => {
        const data = open.get(Number(rid))!.data;
        const had = String(key) in data;
        delete data[String(key)];
        return had;
      },
    ],
    ['plugin:store|keys', ({ rid }) => Object.keys(open.get(Number(rid))!.data)],
    ['plugin:store|clear', ({ rid }) => void (open.get(Number(rid))!.data = {})],
    [
      'plugin:store|save',
      ({ rid }) => {
        const store = open.get(Number(rid))!;
        files.set(store.path, JSON.parse(JSON.stringify(store.data)));
      },
    ],
    ...httpHandlers(() => nextRid++),
  ]);

  const postMessage = async (message: Message): Promise<Reply> => {
    calls.push(message);
    await Promise.resolve();
    const reply = await answer(message);
    const breach = contractBreach(message, reply);
    // Soft: the page may catch the call's failure, the test still fails. A
    // hook (a sign-in before the tests) has no soft expectations: it fails.
    if (breach && expect.getState().currentTestName === undefined) {
      throw new Error(`the fake shell left the contract: ${breach}`);
    }
    if (breach) expect.soft(breach, 'the fake shell left the contract').toBeNull();
    return reply;
  };
  const answer = async (message: Message): Promise<Reply> => {
    const failure = failures.get(message.cmd);
    if (failure) {
      failures.delete(message.cmd);
      return { ok: false, error: failure.message, code: failure.code };
    }
    const handler = handlers.get(message.cmd);
    if (!handler) return { ok: false, error: `Command ${message.cmd} not found`, code: 'not_found' };
    try {
      return { ok: true, value: structuredClone((await handler(message.args ?? {})) ?? null) };
    } catch (error) {
      if (!(error instanceof CommandFailure)) throw error;
      return { ok: false, error: error.message, code: 'failed' };
    }
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };

  return {
    calls,
    files,
    handlers,
    failNext: (command, message, code = 'failed') => failures.set(command, { message, code }),
    uninstall: () => delete (window as unknown as { webkit?: unknown }).webkit,
  };
}

// What is wrong with a call and its answer by the contract table, if anything.
// A command the fake has no answer for is answered as not found, as the shell
// does; the page may well try one.
export function contractBreach(message: Message, reply: Reply): string | null {
  if (!hasCommand(message.cmd)) {
    return reply.ok || reply.code !== 'not_found' ? `it answers ${message.cmd}, which the table does not have` : null;
  }
  const args = argsMismatch(message.cmd, message.args);
  if (args) return args;
  if (reply.ok) return resultMismatch(message.cmd, reply.value);
  if (typeof reply.error !== 'string') return `${message.cmd} fails with a message that is not text`;
  if (!errorCodes(message.cmd).includes(reply.code)) return `${message.cmd} may not fail with the code ${reply.code}`;
  return null;
}

// What the page's code receives when the shell rejects a command with `text`.
export const shellFailure = (text: string, code: ShellErrorCode = 'failed') =>
  expect.objectContaining({ name: 'AppError', kind: 'shell', message: text, code });
