import { afterEach, describe, expect, it } from 'vitest';
import { base64ToBytes, bytesToBase64 } from './base64';
import { fetch as shellFetch } from './http';

type Message = { cmd: string; args: Record<string, unknown> };

// A stand-in for the shell's side of the five HTTP commands: one response
// whose body arrives in the given pieces.
function installShell(pieces: string[], head = { status: 200, statusText: 'OK', headers: [['x-one', '1']] }) {
  const calls: Message[] = [];
  const remaining = [...pieces];
  const answer = (message: Message): unknown => {
    switch (message.cmd) {
      case 'plugin:http|fetch':
        return 7;
      case 'plugin:http|fetch_send':
        return { ...head, url: 'https://api.example.com/final', rid: 7 };
      case 'plugin:http|fetch_read_body': {
        const piece = remaining.shift();
        return piece === undefined
          ? { data: '', done: true }
          : { data: bytesToBase64(new TextEncoder().encode(piece)), done: false };
      }
      default:
        return null;
    }
  };
  const postMessage = async (message: Message) => {
    calls.push(message);
    return { ok: true, value: answer(message) };
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };
  return calls;
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
});

describe('fetch over the shell', () => {
  it('describes, sends and reads the request through the five commands in order', async () => {
    const calls = installShell(['{"ok":', 'true}']);
    const response = await shellFetch('https://api.example.com/v1/chat/completions', {
      method: 'post',
      headers: { Authorization: 'Bearer k', 'Content-Type': 'application/json' },
      body: JSON.stringify({ max_tokens: 1 }),
    });
    expect(response.status).toBe(200);
    expect(response.statusText).toBe('OK');
    expect(response.url).toBe('https://api.example.com/final');
    expect(response.headers.get('X-One')).toBe('1');
    expect(await response.json()).toEqual({ ok: true });

    const config = calls[0].args.clientConfig as Record<string, unknown>;
    expect(calls[0].cmd).toBe('plugin:http|fetch');
    expect(config.method).toBe('POST');
    expect(config.headers).toEqual([
      ['authorization', 'Bearer k'],
      ['content-type', 'application/json'],
    ]);
    expect(new TextDecoder().decode(base64ToBytes(config.data as string))).toBe('{"max_tokens":1}');
    expect(calls.map((call) => call.cmd)).toEqual([
      'plugin:http|fetch',
      'plugin:http|fetch_send',
      'plugin:http|fetch_read_body',
      'plugin:http|fetch_read_body',
      'plugin:http|fetch_read_body',
    ]);
  });

  it('streams the body piece by piece and cancels it on abort', async () => {
    const calls = installShell(['first', 'second', 'third']);
    const controller = new AbortController();
    const response = await shellFetch('https://api.example.com/stream', { signal: controller.signal });
    const reader = response.body!.getReader();
    const first = await reader.read();
    expect(new TextDecoder().decode(first.value)).toBe('first');
    const before = calls.length;
    controller.abort();
    await expect(reader.read()).rejects.toThrow('aborted');
    expect(calls.slice(before).map((call) => call.cmd)).toContain('plugin:http|fetch_cancel_body');
  });

  it('gives a 204 answer no body, lets the shell drop it at once, and fails cleanly without the shell', async () => {
    const calls = installShell([], { status: 204, statusText: 'No Content', headers: [] });
    const empty = await shellFetch('https://api.example.com/none');
    expect(empty.body).toBeNull();
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel_body', args: { rid: 7 } });
    delete (window as unknown as { webkit?: unknown }).webkit;
    await expect(shellFetch('https://api.example.com/x')).rejects.toThrow('The desktop shell is not available');
  });
});
