// The page's one way into the desktop shell: a named command with JSON
// arguments, answered through the web view's script message handler.

type ReplyEnvelope = { ok: true; value: unknown } | { ok: false; error: unknown };

interface ShellBridge {
  postMessage(message: { cmd: string; args: unknown }): Promise<ReplyEnvelope>;
}

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array;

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

// Resolves with the command's answer; rejects with the command's error value
// (a text for every command of this shell), or with an Error in a plain
// browser.
export async function invoke<T>(command: string, args: InvokeArgs = {}): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) throw new Error(DESKTOP_UNAVAILABLE_MESSAGE);
  const reply = await bridge.postMessage({ cmd: command, args });
  if (reply.ok) return reply.value as T;
  throw reply.error;
}
