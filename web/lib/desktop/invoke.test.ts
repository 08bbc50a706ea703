import { afterEach, describe, expect, it, vi } from 'vitest';
import { DESKTOP_UNAVAILABLE_MESSAGE, hasShellBridge, invoke, ShellRejection } from './invoke';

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

  it('unwraps the shell reply: a value resolves, an error rejects with its message and code', async () => {
    const postMessage = installBridge(({ cmd }) =>
      cmd === 'is_desktop'
        ? { ok: true, value: true }
        : { ok: false, error: `Command ${cmd} not found`, code: 'not_found' },
    );
    await expect(invoke('is_desktop')).resolves.toBe(true);
    await expect(invoke('nope', { a: 1 })).rejects.toEqual(new ShellRejection('Command nope not found', 'not_found'));
    expect(postMessage).toHaveBeenLastCalledWith({ cmd: 'nope', args: { a: 1 } });
  });

  it.each([
    ['a text without a code (an older shell)', { ok: false, error: 'disk full' }, 'disk full'],
    ['another value', { ok: false, error: { reason: 'busy' }, code: 'failed' }, '{"reason":"busy"}'],
  ])('reads a rejection with %s as a failure', async (_case, reply, message) => {
    installBridge(() => reply);
    await expect(invoke('plugin:store|load', { path: 'x' })).rejects.toEqual(new ShellRejection(message, 'failed'));
  });

  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  // Arguments `depth` levels deep in all, built without recursion.
  const nested = (depth: number) => {
    let value: unknown = 0;
    for (let level = 1; level < depth; level++) value = level % 2 ? [value] : { a: value };
    return { key: value };
  };

  it.each([
    ['a function', { onDone: () => {} }],
    ['a function in a list', { list: [1, () => {}] }],
    ['a symbol', { tag: Symbol('x') }],
    ['a big integer', { count: 1n }],
    ['a nested big integer', { deep: { deeper: [{ n: 2n }] } }],
    ['a cycle', cyclic],
    ['129 levels of nesting', nested(129)],
    ['40,000 levels of nesting', nested(40_000)],
  ])('refuses at once arguments holding %s, without posting', async (_what, args) => {
    const postMessage = installBridge(() => ({ ok: true, value: null }));
    const rejection = await invoke('plugin:store|set', args).catch((error: unknown) => error);
    expect(rejection).toMatchObject({ code: 'invalid_args', posted: false });
    expect((rejection as ShellRejection).message).toMatch(/^invalid args for command `plugin:store\|set`: /);
    expect(postMessage).not.toHaveBeenCalled();
  });

  it.each([
    ['plain data', { key: 'k', value: { list: [1, 'two', null, true], nested: { x: 1.5 }, text: '[[{{"' } }],
    ['128 levels of nesting', nested(128)],
  ])('sends %s as it is', async (_what, args) => {
    const postMessage = installBridge(() => ({ ok: true, value: null }));
    await invoke('plugin:store|set', args);
    expect(postMessage).toHaveBeenLastCalledWith({ cmd: 'plugin:store|set', args });
  });

  it.each([
    ['Uint16Array', new Uint16Array([0x0102, 0x0304]), [2, 1, 4, 3]],
    ['Int32Array', new Int32Array([-2]), [0xfe, 0xff, 0xff, 0xff]],
    ['Float32Array', new Float32Array([1]), [0, 0, 0x80, 0x3f]],
    ['Float64Array', new Float64Array([1]), [0, 0, 0, 0, 0, 0, 0xf0, 0x3f]],
    ['BigInt64Array', new BigInt64Array([-1n]), [0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]],
    ['a subarray view', new Uint16Array([1, 2, 3, 4]).subarray(1, 3), [2, 0, 3, 0]],
    ['a DataView', new DataView(new Uint8Array([9, 8, 7, 6]).buffer, 1, 2), [8, 7]],
    ['an ArrayBuffer', new Uint8Array([5, 6]).buffer, [5, 6]],
  ])('sends %s as every byte it views', async (_type, args, bytes) => {
    const postMessage = installBridge(() => ({ ok: true, value: null }));
    await invoke('plugin:store|set', args);
    const sent = postMessage.mock.calls[0][0].args;
    expect(sent).toBeInstanceOf(Uint8Array);
    expect(Array.from(sent as Uint8Array)).toEqual(bytes);
  });
});
