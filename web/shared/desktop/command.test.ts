import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppError } from '../errors/AppError';
import { runCommand } from './command';
import { DESKTOP_UNAVAILABLE_MESSAGE, invoke } from './invoke';

type Message = { cmd: string; args: unknown };

function installBridge(answer: (message: Message) => unknown) {
  const postMessage = vi.fn(async (message: Message) => answer(message));
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
});

describe('runCommand', () => {
  it('answers what the command answers', async () => {
    installBridge(() => ({ ok: true, value: [1, 'two'] }));
    await expect(runCommand('plugin:store|entries', { rid: 1 })).resolves.toEqual([1, 'two']);
  });

  it.each([
    ['the shell rejects with its text', { ok: false, error: 'Command nope not found' }, 'Command nope not found'],
    ['the shell rejects with another value', { ok: false, error: { reason: 'busy' } }, '{"reason":"busy"}'],
  ])('turns a rejection into a shell error: %s', async (_case, reply, message) => {
    installBridge(() => reply);
    const failure = await runCommand('nope').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppError);
    expect(failure).toMatchObject({ kind: 'shell', message, cause: reply.error });
    expect((failure as AppError).status).toBeUndefined();
  });

  it('keeps the bridge itself rejecting with the shell value', async () => {
    installBridge(() => ({ ok: false, error: 'Command nope not found' }));
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
  });

  it('refuses unsendable arguments as a shell error, without posting', async () => {
    const postMessage = installBridge(() => ({ ok: true, value: null }));
    await expect(runCommand('plugin:store|set', { onDone: () => {} })).rejects.toMatchObject({
      kind: 'shell',
      message: 'invalid args for command `plugin:store|set`: a function cannot be sent',
    });
    expect(postMessage).not.toHaveBeenCalled();
  });

  it('tells a plain browser apart', async () => {
    await expect(runCommand('is_desktop')).rejects.toMatchObject({ kind: 'no-shell', message: DESKTOP_UNAVAILABLE_MESSAGE });
  });
});
