import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';
import { DEFAULT_PORTS, startStandin, type Standin } from '../support/standin';

const HELD_REQUESTS = 4;
const HELD_PATH = '/v1/held';

describe('HTTP requests that the server never answers', () => {
  let standin: Standin;
  let app: DesktopApp | undefined;

  beforeAll(async () => {
    standin = await startStandin();
    await standin.control('POST', 'control', { switches: [{ listener: 'kevra', path: `${HELD_PATH}*`, hang: true }] });
  });
  afterAll(async () => {
    await app?.endsWithin(0);
    await standin?.clearSwitches();
    await standin?.stop();
  });

  it('leave the page loading its files and the window closing at once', async () => {
    app = await DesktopApp.start();
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
    await app.run(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      for (let i = 0; i < ${HELD_REQUESTS}; i++) {
        const url = 'https://127.0.0.1:${DEFAULT_PORTS.kevra}${HELD_PATH}/' + i;
        const rid = await post('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [] } });
        if (!rid.ok) throw new Error(rid.error);
        void post('plugin:http|fetch_send', { rid: rid.value });
      }`);
    const deadline = Date.now() + 20_000;
    while ((await standin.requests(HELD_PATH)).length < HELD_REQUESTS && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 100));
    }
    expect((await standin.requests(HELD_PATH)).length).toBe(HELD_REQUESTS);

    await app.run(`window.beforeReload = true; setTimeout(() => location.reload(), 0);`);
    await app.waitFor(`return !window.beforeReload && document.readyState === 'complete' && !!window.next`);

    void app
      .run(`window.webkit.messageHandlers.veltrano.postMessage({ cmd: 'plugin:window|close', args: {} })`)
      .catch(() => {});
    expect(await app.endsWithin(1_000)).toBe(true);
  });
});
