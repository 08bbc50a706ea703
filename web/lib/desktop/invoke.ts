// The page's one way into the desktop shell: a named command with JSON
// arguments, answered through the web view's script message handler.
import type contract from '../../../contract/shell-commands.json';

// The commands the page may call and the codes a refusal carries, as the
// contract table (shared with the shell) names them.
export type ShellCommand = keyof (typeof contract)['commands'];
export type ShellErrorCode = keyof (typeof contract)['errors'];

type ReplyEnvelope = { ok: true; value: unknown } | { ok: false; error: unknown; code?: unknown };

// How a command is refused: the shell's message and the code to branch on.
// `posted` is false for arguments refused here, before anything was sent.
export class ShellRejection {
  constructor(
    readonly message: string,
    readonly code: ShellErrorCode,
    readonly posted = true,
  ) {}
}

interface ShellBridge {
  postMessage(message: { cmd: string; args: unknown }): Promise<ReplyEnvelope>;
}

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

export const DESKTOP_UNAVAILABLE_MESSAGE = 'The desktop shell is not available';

function shellBridge(): ShellBridge | null {
  if (typeof window === 'undefined') return null;
  const handlers = (window as unknown as { webkit?: { messageHandlers?: Record<string, ShellBridge> } }).webkit
    ?.messageHandlers;
  return handlers?.veltrano ?? null;
}

export function hasShellBridge(): boolean {
  return shellBridge() !== null;
}

// The shell reads arguments as JSON. What JSON cannot carry is refused here,
// before it is posted, rather than lost on the way.
function unsendable(value: unknown): string | null {
  if (typeof value === 'function') return 'a function cannot be sent';
  if (typeof value === 'symbol') return 'a symbol cannot be sent';
  if (typeof value === 'bigint') return 'a BigInt cannot be sent';
  if (value instanceof Map || value instanceof Set) return `a ${value.constructor.name} cannot be sent`;
  return null;
}

// The shell reads arguments nested at most this deep; deeper ones would be
// refused there, and some depths already break the engine's own messaging.
const MAX_ARGS_DEPTH = 128;

// The deepest nesting of arrays and objects in JSON text; brackets inside
// strings do not count.
function nestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      if (c === '\\') i++;
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
    } else if (c === '[' || c === '{') {
      deepest = Math.max(deepest, ++depth);
    } else if (c === ']' || c === '}') {
      depth--;
    }
  }
  return deepest;
}

function refusal(args: unknown): string | null {
  let found: string | null = null;
  let text: string | undefined;
  try {
    text = JSON.stringify(args, (_key, value: unknown) => {
      found ??= unsendable(value);
      return found ? undefined : value;
    });
  } catch {
    // A cycle, or nesting deeper than the engine can write.
    return 'the arguments cannot be sent as JSON';
  }
  if (found) return found;
  if (text && nestingDepth(text) > MAX_ARGS_DEPTH)
    return `the arguments are nested deeper than ${MAX_ARGS_DEPTH} levels`;
  return null;
}

// A byte payload goes as the bytes it views, whatever their element type.
function asBytes(args: InvokeArgs): Uint8Array | null {
  if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
  if (Object.prototype.toString.call(args) === '[object ArrayBuffer]') return new Uint8Array(args as ArrayBuffer);
  return null;
}

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  return JSON.stringify(error) ?? String(error);
}

// Resolves with the command's answer; rejects with a ShellRejection (also for
// arguments that cannot be sent), or with an Error in a plain browser. The
// web code calls runCommand, which turns these into the page's error type.
export async function invoke<T>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) throw new Error(DESKTOP_UNAVAILABLE_MESSAGE);
  const bytes = asBytes(args);
  const refused = bytes ? null : refusal(args);
  if (refused) throw new ShellRejection(`invalid args for command \`${command}\`: ${refused}`, 'invalid_args', false);
  const reply = await bridge.postMessage({ cmd: command, args: bytes ?? args });
  if (reply.ok) return reply.value as T;
  // A shell without codes answers the message alone.
  const code = typeof reply.code === 'string' ? (reply.code as ShellErrorCode) : 'failed';
  throw new ShellRejection(messageOf(reply.error), code);
}
