import { afterEach, describe, expect, it, vi } from 'vitest';
import { bytesToBase64 } from '../desktop/base64';
import { ACCOUNT_SERVICE_URL } from '../settings';
import { accountServiceFetch } from './account-fetch';

type Message = { cmd: string; args: Record<string, unknown> };

// The shell's side of the HTTP commands: answers with `body`, or refuses the send.
function installShell(body: string, sendFails = false): Message[] {
  const calls: Message[] = [];
  let read = false;
  const postMessage = async (message: Message) => {
    calls.push(message);
    switch (message.cmd) {
      case 'plugin:http|fetch':
        return { ok: true, value: 3 };
      case 'plugin:http|fetch_send':
        if (sendFails) return { ok: false, error: "Couldn't connect to server", code: 'failed' };
        return {
          ok: true,
          value: { status: 200, statusText: 'OK', url: '', headers: [['content-type', 'application/json']], rid: 3 },
        };
      case 'plugin:http|fetch_read_body': {
        const data = read ? '' : bytesToBase64(new TextEncoder().encode(body));
        read = true;
        return { ok: true, value: { data, done: data === '' } };
      }
      default:
        return { ok: true, value: null };
    }
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { veltrano: { postMessage } } };
  return calls;
}

const pageFetch = () => vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('"page"'));
const base = ACCOUNT_SERVICE_URL.replace(/\/+$/, '');

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
  vi.restoreAllMocks();
});

describe('the account-service fetch', () => {
  it('carries the service’s requests through the shell in the window, method, headers and body as given', async () => {
    const calls = installShell('{"rows":1}');
    const page = pageFetch();
    const response = await accountServiceFetch(`${base}/functions/v1/kevra-fetch`, {
      method: 'POST',
      headers: { Authorization: 'Bearer t', 'Content-Type': 'application/json' },
      body: '{"resource":"events"}',
    });
    expect(await response.json()).toEqual({ rows: 1 });
    expect(page).not.toHaveBeenCalled();
    const config = calls[0].args.clientConfig as Record<string, unknown>;
    expect(config.url).toBe(`${base}/functions/v1/kevra-fetch`);
    expect(config.method).toBe('POST');
    expect(config.headers).toEqual([
      ['authorization', 'Bearer t'],
      ['content-type', 'application/json'],
    ]);
    expect(atob(config.data as string)).toBe('{"resource":"events"}');
  });

  it.each([
    ['another address', 'https://api.example.com/v1/projects', true],
    ['an address that only begins like the service’s', `${base}0/rest/v1/x`, true],
    ['the service outside the window', `${base}/rest/v1/integrations`, false],
  ])('leaves %s to the page’s own fetch', async (_case, url, inWindow) => {
    const calls = inWindow ? installShell('{}') : [];
    const page = pageFetch();
    expect(await (await accountServiceFetch(url)).json()).toBe('page');
    expect(page).toHaveBeenCalledWith(url, undefined);
    expect(calls).toEqual([]);
  });

  it('fails a request that got no answer as the page’s own fetch fails', async () => {
    installShell('', true);
    const failure = accountServiceFetch(`${base}/auth/v1/token?grant_type=refresh_token`, { method: 'POST' });
    await expect(failure).rejects.toBeInstanceOf(TypeError);
    await expect(failure).rejects.toThrow("Couldn't connect to server");
  });
});
