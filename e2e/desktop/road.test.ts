import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp, page } from '../support/desktop-app';
import { decryptStoredKey } from '../../web/test/encrypt-command';
import { startStandin, type Standin } from '../support/standin';

// A new user's whole road in the desktop window: sign-up, the code, the
// access gate asking for KEVRA, the key validated by the native HTTP service
// against the stand-in's KEVRA host and encrypted by the native command, and
// the dashboard inside the window frame.
describe('the road from sign-in to the dashboard in the desktop window', () => {
  let standin: Standin;
  let app: DesktopApp;
  const email = `desktop.agent.${Date.now()}@example.com`;
  const typedKey = `valid-kevra-key-${Date.now()}`;

  beforeAll(async () => {
    standin = await startStandin();
    app = await DesktopApp.start();
    await app.waitFor(page.hasText("What's your email?"));
  });
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
  });

  it('signs a new user up and in', async () => {
    await app.waitFor(`return !document.querySelector('input[type=email]').disabled`);
    await app.run(page.fill('input[type=email]', email));
    await app.screenshot('email-step');
    await app.waitFor(page.clickButton('Continue'));
    await app.waitFor(
      `return !!document.querySelector('input[type=checkbox]') && !document.querySelector('input[type=checkbox]').disabled`,
    );
    await app.run(`document.querySelector('input[type=checkbox]').click(); return true;`);
    await app.screenshot('terms-step');
    await app.waitFor(page.clickButton('Create account'));
    await app.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Code character 1'`);
    const code = await standin.latestCode(email);
    await app.run(page.fill('[aria-label="Code character 1"]', code));
    await app.screenshot('code-step');
    await app.waitFor(page.clickButton('Verify code'));
    await app.waitFor(`return location.pathname === '/dashboard/'`);
  });

  it('asks for KEVRA and saves the key through the native services', async () => {
    await app.waitFor(page.hasText('Connect Integration'));
    await app.waitFor(page.clickButton('Select a platform'));
    await app.waitFor(page.clickButton('KEVRA'));
    await app.waitFor(page.clickButton('I am the API key manager'));
    // Keys the KEVRA host refuses: the answer's status decides the sentence,
    // and the key stays in the field.
    for (const [key, sentence] of [
      ['refused-kevra-key', 'Invalid KEVRA API key'],
      ['error-message-kevra-key', 'Failed to validate KEVRA API key'],
    ]) {
      await app.run(page.fill('input[type=password]', key));
      await app.waitFor(page.clickButton('Add API Key'));
      await app.waitFor(
        `return document.querySelector('[role=dialog] [role=alert]')?.textContent === ${JSON.stringify(sentence)}`,
        30_000,
      );
      expect(await app.run<string>(`return document.querySelector('input[type=password]').value`)).toBe(key);
    }
    await app.screenshot('integrations-dialog-refused-key');
    await app.run(page.fill('input[type=password]', typedKey));
    await app.screenshot('integrations-dialog');
    await app.waitFor(page.clickButton('Add API Key'));
    await app.waitFor(
      `return !!document.querySelector('aside nav a[href="/dashboard/"], aside nav a[href="/dashboard"]')`,
      30_000,
    );

    // The stand-in holds ciphertext only, which the newest salt decrypts.
    const token = await app.run<string>(`return JSON.parse(localStorage.getItem('central_auth_session')).access_token`);
    const headers = { apikey: standin.anonKey, Authorization: `Bearer ${token}` };
    const rows = await (await fetch(`${standin.accountUrl}/rest/v1/integrations?select=*`, { headers })).json();
    const salts = await (
      await fetch(`${standin.accountUrl}/rest/v1/salt_table?select=*&order=created_at.desc&limit=1`, { headers })
    ).json();
    expect(rows).toHaveLength(1);
    expect(rows[0].api_key).not.toContain(typedKey);
    expect(decryptStoredKey(rows[0].api_key, salts[0].salt, salts[0].salt_version)).toBe(typedKey);
    expect((await standin.requests('/v1/projects')).length).toBeGreaterThan(0);
  });

  it('shows the dashboard inside the title bar and the sidebar, which collapses', async () => {
    expect(await app.run(page.hasText('a TIRVO micro app'))).toBe(true);
    const width = `return document.querySelector('aside').getBoundingClientRect().width`;
    expect(await app.run<number>(width)).toBe(56);
    await app.run(`document.querySelector('aside > div button').click(); return true;`);
    await app.waitFor(`${width} === 176`);
    await app.screenshot('dashboard-expanded');
    await app.run(`document.querySelector('aside > div button').click(); return true;`);
    await app.waitFor(`return document.querySelector('aside').getBoundingClientRect().width === 56`);
  });

  it('moves between the protected pages without loading another document', async () => {
    await app.run(`window.__sameDocument = 'yes'; return true;`);
    for (const route of ['/settings/', '/integrations/', '/dashboard/']) {
      await app.run(`document.querySelector('aside nav a[href^="${route.slice(0, -1)}"]').click(); return true;`);
      await app.waitFor(`return location.pathname === ${JSON.stringify(route)}`);
      await app.waitFor(
        `return document.querySelector('aside nav a[href^="${route.slice(0, -1)}"]').className.includes('bg-white/10')`,
      );
    }
    expect(await app.run(`return window.__sameDocument`)).toBe('yes');
  });

  it('the title bar buttons act on the window', async () => {
    // Taken while the window is shown: a minimised window is no longer visible.
    const windowId = app.windowIds()[0];
    const state = () => app.x11('xprop', ['-id', windowId, '_NET_WM_STATE']);
    await app.run(`document.querySelector('button[title="Fullscreen"]').click(); return true;`);
    await expect.poll(state, { timeout: 5_000 }).toContain('_NET_WM_STATE_FULLSCREEN');
    await app.run(`document.querySelector('button[title="Fullscreen"]').click(); return true;`);
    await expect.poll(state, { timeout: 5_000 }).not.toContain('_NET_WM_STATE_FULLSCREEN');
    await app.run(`document.querySelector('button[title="Minimize"]').click(); return true;`);
    await expect.poll(state, { timeout: 5_000 }).toContain('_NET_WM_STATE_HIDDEN');
  });
});
