// A stand-in for the desktop shell's command bridge in jsdom tests: answers
// is_desktop and the store commands from memory and records every call.
// Every call and answer is held to the contract table: a command it does not
// have, arguments or an answer of another shape, or a code the command may
// not fail with fails the test.
import { expect } from 'vitest';
import type { ShellErrorCode } from '@/lib/desktop/invoke';
import { argsMismatch, errorCodes, hasCommand, resultMismatch } from './shell-contract';

type Message = { cmd: string; args: Record<string, unknown> };
type Reply = { ok: true; value: unknown } | { ok: false; error: string; code: string };
type Failure = { message: string; code: ShellErrorCode };

export interface FakeShell {
  calls: Message[];
  files: Map<string, Record<string, unknown>>;
  failNext: (command: string, message: string, code?: ShellErrorCode) => void;
  handlers: Map<string, (args: Record<string, unknown>) => unknown>;
  uninstall: () => void;
}

export function installFakeShell(): FakeShell {
  const calls: Message[] = [];
  const files = new Map<string, Record<string, unknown>>();
  const open = new Map<number, { path: string; data: Record<string, unknown> }>();
  const failures = new Map<string, Failure>();
  let nextRid = 1;
  const handlers = new Map<string, (args: Record<string, unknown>) => unknown>([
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
  ]);

  const postMessage = async (message: Message): Promise<Reply> => {
    calls.push(message);
    await Promise.resolve();
    const reply = answer(message);
    const breach = contractBreach(message, reply);
    // Soft: the page may catch the call's failure, the test still fails.
    expect.soft(breach, 'the fake shell left the contract').toBeNull();
    return reply;
  };
  const answer = (message: Message): Reply => {
    const failure = failures.get(message.cmd);
    if (failure) {
      failures.delete(message.cmd);
      return { ok: false, error: failure.message, code: failure.code };
    }
    const handler = handlers.get(message.cmd);
    if (!handler) return { ok: false, error: `Command ${message.cmd} not found`, code: 'not_found' };
    return { ok: true, value: structuredClone(handler(message.args ?? {}) ?? null) };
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
