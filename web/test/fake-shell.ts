// A stand-in for the desktop shell's command bridge in jsdom tests: answers
// is_desktop and the store commands from memory and records every call.
import { expect } from 'vitest';

type Message = { cmd: string; args: Record<string, unknown> };
type Reply = { ok: true; value: unknown } | { ok: false; error: unknown };

export interface FakeShell {
  calls: Message[];
  files: Map<string, Record<string, unknown>>;
  failNext: (command: string, error: unknown) => void;
  handlers: Map<string, (args: Record<string, unknown>) => unknown>;
  uninstall: () => void;
}

export function installFakeShell(): FakeShell {
  const calls: Message[] = [];
  const files = new Map<string, Record<string, unknown>>();
  const open = new Map<number, { path: string; data: Record<string, unknown> }>();
  const failures = new Map<string, unknown>();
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
    if (failures.has(message.cmd)) {
      const failure = failures.get(message.cmd);
      failures.delete(message.cmd);
      return { ok: false, error: failure };
    }
    const handler = handlers.get(message.cmd);
    if (!handler) return { ok: false, error: `Command ${message.cmd} not found` };
    return { ok: true, value: structuredClone(handler(message.args ?? {}) ?? null) };
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };

  return {
    calls,
    files,
    handlers,
    failNext: (command, error) => failures.set(command, error),
    uninstall: () => delete (window as unknown as { webkit?: unknown }).webkit,
  };
}

// What the page's code receives when the shell rejects a command with `text`.
export const shellFailure = (text: string) =>
  expect.objectContaining({ name: 'AppError', kind: 'shell', message: text });
