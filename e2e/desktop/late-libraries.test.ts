import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { DEFAULT_PORTS, startStandin, type Standin } from '../support/standin';

const LATE_LIBRARIES = ['libcurl.so', 'libsodium.so', 'libarchive.so', 'libcrypto.so'];

// The late-loaded libraries that the window's process has mapped.
function mappedLateLibraries(pid: number): string[] {
  const maps = readFileSync(`/proc/${pid}/maps`, 'utf8');
  return LATE_LIBRARIES.filter((name) => maps.includes(`/${name}`));
}

describe('the HTTP, update, signature and encryption libraries', () => {
  let standin: Standin;
  let app: DesktopApp | undefined;

  beforeAll(async () => {
    standin = await startStandin();
  });
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
  });

  it('are not mapped once the window is up, and libcurl (with the libcrypto it needs) is by the first request', async () => {
    app = await DesktopApp.start();
    expect(mappedLateLibraries(app.pid)).toEqual([]);
    // The sign-in screen's first request to the account service goes through
    // the shell's HTTP service, and brings libcurl in; nothing else does.
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
    await vi.waitFor(async () => expect(await standin.requests('/functions/v1/fetch-app-config')).not.toHaveLength(0), {
      timeout: 20_000,
      interval: 100,
    });
    expect(mappedLateLibraries(app.pid)).toEqual(['libcurl.so', 'libcrypto.so']);

    const status = await app.run<number>(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const url = 'https://127.0.0.1:${DEFAULT_PORTS.kevra}/v1/late-library';
      const rid = await post('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [] } });
      if (!rid.ok) throw new Error(rid.error);
      const head = await post('plugin:http|fetch_send', { rid: rid.value });
      if (!head.ok) throw new Error(head.error);
      return head.value.status;`);
    expect(status).toBeGreaterThanOrEqual(200);
    expect(mappedLateLibraries(app.pid)).toEqual(['libcurl.so', 'libcrypto.so']);
  });
});
