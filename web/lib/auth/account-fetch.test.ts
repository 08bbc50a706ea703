import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fake-shell';
import { bytesToBase64 } from '../desktop/base64';
import { ACCOUNT_SERVICE_URL } from '../settings';
import { accountServiceFetch } from './account-fetch';

// The shell, answering every request sent through it with `body`.
function shellAnswering(body: string): FakeShell {
  const shell = installFakeShell();
  shell.handlers.set('plugin:http|fetch_send', ({ rid }) => ({
    status: 200,
    statusText: 'OK',
    url: '',
    headers: [['content-type', 'application/json']],
    rid,
  }));
  shell.handlers.set('plugin:http|fetch_read_body', () => ({
    data: bytesToBase64(new TextEncoder().encode(body)),
    done: true,
  }));
  return shell;
}

const pageFetch = () => vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('"page"'));
const base = ACCOUNT_SERVICE_URL.replace(/\/+$/, '');
let shell: FakeShell | undefined;

afterEach(() => {
  shell?.uninstall();
  shell = undefined;
  vi.restoreAllMocks();
});

describe('the account-service fetch', () => {
  it('carries the service’s requests through the shell in the window, method, headers and body as given', async () => {
    shell = shellAnswering('{"rows":1}');
    const page = pageFetch();
    const response = await accountServiceFetch(`${base}/functions/v1/kevra-fetch`, {
      method: 'POST',
      headers: { Authorization: 'Bearer t', 'Content-Type': 'application/json' },
      body: '{"resource":"events"}',
    });
    expect(await response.json()).toEqual({ rows: 1 });
    expect(page).not.toHaveBeenCalled();
    const config = shell.calls[0].args.clientConfig as Record<string, unknown>;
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
    if (inWindow) shell = shellAnswering('{}');
    const page = pageFetch();
    expect(await (await accountServiceFetch(url)).json()).toBe('page');
    expect(page).toHaveBeenCalledWith(url, undefined);
    expect(shell?.calls ?? []).toEqual([]);
  });

  it('fails a request that got no answer as the page’s own fetch fails', async () => {
    shell = shellAnswering('');
    shell.failNext('plugin:http|fetch_send', "Couldn't connect to server");
    const failure = accountServiceFetch(`${base}/auth/v1/token?grant_type=refresh_token`, { method: 'POST' });
    await expect(failure).rejects.toBeInstanceOf(TypeError);
    await expect(failure).rejects.toThrow("Couldn't connect to server");
  });
});
