import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decryptStoredKey } from '../../web/test/encrypt-command';
import { page } from './desktop-app';
import type { PageDriver } from './page-driver';
import { sessionToken, signIn } from './sign-in';
import { startStandin, type Standin } from './standin';

// A new user's road, written once for the desktop window and for Chromium:
// sign-up with the terms, the code from the stand-in's mailbox, and the
// access gate asking for KEVRA. In the window the key is validated by the
// native HTTP service against the stand-in's KEVRA host and encrypted by the
// native command, and the dashboard opens inside the window's frame; in a
// plain browser no key can be saved, and the page says so.

const DIALOG_ALERT = `document.querySelector('[role=dialog] [role=alert]')?.textContent`;
const KEY_FIELD = 'input[placeholder="Enter your API key"]';

// Keys the page cannot take and what it says of each: in the window the
// KEVRA host's answer decides the sentence; without the shell nothing is
// validated.
const REFUSED_KEYS = {
  desktop: [
    ['refused-kevra-key', 'Invalid KEVRA API key'],
    ['error-message-kevra-key', 'Failed to validate KEVRA API key'],
  ],
  browser: [['kv_test_valid_key_0001', 'Failed to validate API key']],
} as const;

export function signInScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let driver: PageDriver;
    const email = `new.agent.${process.pid}.${Date.now()}@example.com`;
    const typedKey = `valid-kevra-key-${Date.now()}`;

    beforeAll(async () => {
      standin = await startStandin();
      driver = await openDriver();
    });
    afterAll(async () => {
      await driver?.close();
      await standin?.stop();
    });

    it('signs up a new address through the terms and the one-time code', async () => {
      await signIn(driver, standin, email, {
        newUser: true,
        atStep: async (step) => {
          if (step === 'terms') await driver.waitFor(page.hasText('One last thing'));
          if (step === 'code') await driver.waitFor(page.hasText('Check your inbox'));
          await driver.screenshot(`${step}-step`);
        },
      });
    });

    it('asks for the required KEVRA integration and says why it cannot take a key, which stays in the field', async () => {
      await driver.waitFor(page.hasText('Connect Integration'), 30_000);
      await driver.waitFor(page.clickButton('Select a platform'));
      await driver.waitFor(page.clickButton('KEVRA'));
      await driver.waitFor(page.hasText('Get an invite from your API key manager'));
      await driver.screenshot('integrations-dialog-invite');
      await driver.expectAccessible('integrations-dialog-invite');
      await driver.waitFor(page.clickButton('I am the API key manager'));
      for (const [key, sentence] of REFUSED_KEYS[driver.isDesktop ? 'desktop' : 'browser']) {
        await driver.run(page.fill(KEY_FIELD, key));
        await driver.waitFor(page.clickButton('Add API Key'));
        await driver.waitFor(`return ${DIALOG_ALERT} === ${JSON.stringify(sentence)}`, 30_000);
        expect(await driver.run<string>(`return document.querySelector('${KEY_FIELD}').value`)).toBe(key);
      }
      await driver.screenshot('integrations-dialog-refused-key');
      await driver.expectAccessible('integrations-dialog-key-refused');
    });

    it('saves a valid key through the native services, as ciphertext the newest salt decrypts', async (context) => {
      if (!driver.isDesktop) return context.skip();
      await driver.run(page.fill(KEY_FIELD, typedKey));
      await driver.screenshot('integrations-dialog');
      await driver.waitFor(page.clickButton('Add API Key'));
      await driver.waitFor(
        `return !!document.querySelector('aside nav a[href="/dashboard/"], aside nav a[href="/dashboard"]') && !document.querySelector('[role=dialog]')`,
        30_000,
      );
      const headers = { apikey: standin.anonKey, Authorization: `Bearer ${await sessionToken(driver)}` };
      const rows = await (await fetch(`${standin.accountUrl}/rest/v1/integrations?select=*`, { headers })).json();
      const salts = await (
        await fetch(`${standin.accountUrl}/rest/v1/salt_table?select=*&order=created_at.desc&limit=1`, { headers })
      ).json();
      expect(rows).toHaveLength(1);
      expect(rows[0].api_key).not.toContain(typedKey);
      expect(decryptStoredKey(rows[0].api_key, salts[0].salt, salts[0].salt_version)).toBe(typedKey);
      expect((await standin.requests('/v1/projects')).length).toBeGreaterThan(0);
    });

    it('keeps the session across a reload (in the window, a restart)', async () => {
      await driver.reload();
      await driver.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
      // Without a saved key the gate still asks for one.
      if (!driver.isDesktop) await driver.waitFor(page.hasText('Connect Integration'), 30_000);
      else await driver.waitFor(page.hasText('a TIRVO micro app'), 30_000);
    });

    it('shows the dashboard inside the title bar and the sidebar, which collapses', async (context) => {
      if (!driver.isDesktop) return context.skip();
      expect(await driver.run(page.hasText('a TIRVO micro app'))).toBe(true);
      const width = `return document.querySelector('aside').getBoundingClientRect().width`;
      expect(await driver.run<number>(width)).toBe(56);
      await driver.run(`document.querySelector('aside > div button').click(); return true;`);
      await driver.waitFor(`${width} === 176`);
      await driver.screenshot('dashboard-expanded');
      await driver.run(`document.querySelector('aside > div button').click(); return true;`);
      await driver.waitFor(`${width} === 56`);
    });

    it('moves between the protected pages without loading another document', async (context) => {
      if (!driver.isDesktop) return context.skip();
      await driver.run(`window.__sameDocument = 'yes'; return true;`);
      for (const route of ['/settings/', '/integrations/', '/dashboard/']) {
        const link = `document.querySelector('aside nav a[href^="${route.slice(0, -1)}"]')`;
        await driver.run(`${link}.click(); return true;`);
        await driver.waitFor(`return location.pathname === ${JSON.stringify(route)}`);
        await driver.waitFor(`return ${link}.className.includes('bg-white/10')`);
      }
      expect(await driver.run(`return window.__sameDocument`)).toBe('yes');
    });

    it('the title bar buttons act on the window', async (context) => {
      const app = driver.app;
      if (!app) return context.skip();
      // Taken while the window is shown: a minimised window is no longer visible.
      const windowId = app.windowIds()[0];
      const state = () => app.x11('xprop', ['-id', windowId, '_NET_WM_STATE']);
      // A state that never comes says what the window and the page were like.
      const expectState = async (atom: string, present: boolean) => {
        const poll = expect.poll(state, { timeout: 5_000 });
        await (present ? poll.toContain(atom) : poll.not.toContain(atom)).catch(async (error: unknown) => {
          throw new Error(`${String(error)}\n${await app.describeState()}`);
        });
      };
      const fullscreen = `document.querySelector('button[title="Fullscreen"]').click(); return true;`;
      await driver.run(fullscreen);
      await expectState('_NET_WM_STATE_FULLSCREEN', true);
      await driver.run(fullscreen);
      await expectState('_NET_WM_STATE_FULLSCREEN', false);
      await driver.run(`document.querySelector('button[title="Minimize"]').click(); return true;`);
      await expectState('_NET_WM_STATE_HIDDEN', true);
    });
  });
}
