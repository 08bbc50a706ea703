import { afterEach, describe, expect, it, vi } from 'vitest';
import { DESKTOP_UNAVAILABLE_MESSAGE, hasShellBridge, invoke } from './invoke';

type Message = { cmd: string; args: unknown };

function installBridge(answer: (message: Message) => unknown) {
  const postMessage = vi.fn(async (message: Message) => answer(message));
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
});

describe('invoke', () => {
  it('fails cleanly in a plain browser', async () => {
    expect(hasShellBridge()).toBe(false);
    await expect(invoke('is_desktop')).rejects.toThrow(DESKTOP_UNAVAILABLE_MESSAGE);
  });

  it('unwraps the shell reply: a value resolves, an error value rejects as it is', async () => {
    const postMessage = installBridge(({ cmd }) =>
      cmd === 'is_desktop' ? { ok: true, value: true } : { ok: false, error: `Command ${cmd} not found` },
    );
    await expect(invoke('is_desktop')).resolves.toBe(true);
    await expect(invoke('nope', { a: 1 })).rejects.toBe('Command nope not found');
    expect(postMessage).toHaveBeenLastCalledWith({ cmd: 'nope', args: { a: 1 } });
  });
});
