import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CONFIGURED_VERSION } from './app-version';
import { page } from './desktop-app';
import type { PageDriver } from './page-driver';
import { goTo, seedUserWithKevra, signIn } from './sign-in';
import { startStandin, type Standin } from './standin';

// The settings page, written once for the desktop window and for Chromium:
// the profile, signing out, and in the window alone the Updates card and the
// reset of all local data, which restarts the application signed out.

const SETTINGS = ['/settings/', 'Manage your account'] as const;
const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

export function settingsScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let driver: PageDriver;
    const email = `settings.${process.pid}.${Date.now()}@example.com`;

    const localStorageKeys = () => driver.run<string[]>(`return Object.keys(localStorage)`);
    const shot = async (name: string, card: string) => {
      await driver.run(
        `document.querySelector('section[aria-label="${card}"]')?.scrollIntoView({ block: 'center' }); return true;`,
      );
      await driver.screenshot(name);
    };

    beforeAll(async () => {
      standin = await startStandin();
      await seedUserWithKevra(standin, email);
      driver = await openDriver();
      await signIn(driver, standin, email);
    }, 90_000);
    afterAll(async () => {
      await driver?.close();
      await standin?.stop();
    });

    it('shows the signed-in profile, and the Updates and Troubleshooting cards in the desktop window alone', async () => {
      await goTo(driver, ...SETTINGS);
      // The version is asked of the shell once the page is up.
      if (driver.isDesktop) await driver.waitFor(page.hasText(`Current Version\n${CONFIGURED_VERSION}`));
      const text = await driver.run<string>(`return document.body.innerText`);
      expect(text).toMatch(new RegExp(`Email\\s+${escaped(email)}`, 'i'));
      expect(text).toMatch(/Member Since\s+[A-Z][a-z]+ \d{1,2}, \d{4}/i);
      expect(text.includes(`Current Version\n${CONFIGURED_VERSION}`)).toBe(driver.isDesktop);
      expect(text.includes('Troubleshooting')).toBe(driver.isDesktop);
      // Off the sidebar, so that no link shows its hover highlight.
      await driver.pointAt(700, 700);
      await driver.screenshot('settings');
      await driver.expectAccessible('settings');
    });

    it('resets all local data after confirmation and restarts signed out', async (context) => {
      const app = driver.app;
      if (!app) return context.skip();
      const storeFile = join(app.home, '.local/share/ai.tirvo.veltrano/stores/.settings.dat');
      await expect
        .poll(() => existsSync(storeFile) && readFileSync(storeFile, 'utf8'), { timeout: 10_000 })
        .toContain('confirmed-integrations-');
      expect(await localStorageKeys()).toContain('central_auth_session');

      await driver.waitFor(page.clickButton('Reset App Data'));
      await driver.waitFor(
        page.hasText(
          'Are you sure? This will clear all local data and restart the app. You will need to sign in again.',
        ),
      );
      await shot('settings-reset-confirmation', 'Troubleshooting');
      await driver.expectAccessible('settings-reset-confirmation');
      await driver.waitFor(page.clickButton('Yes, Reset Everything'));
      await driver.waitFor(page.hasText('App data cleared. Restarting...'));
      await driver.screenshot('settings-reset-done');

      await app.waitForStarts(2);
      await driver.waitFor(page.hasText("What's your email?"), 30_000);
      expect(await driver.run(`return location.pathname`)).toBe('/');
      expect(JSON.parse(readFileSync(storeFile, 'utf8'))).toEqual({});
      expect(await localStorageKeys()).toEqual([]);
      await signIn(driver, standin, email);
    });

    it('signing out from the settings page leads to the sign-in screen at "/"', async () => {
      await goTo(driver, ...SETTINGS);
      await driver.waitFor(page.clickButton('Log Out'));
      await driver.waitFor(
        `return location.pathname === '/' && document.body.innerText.includes("What's your email?")`,
        30_000,
      );
      expect(await localStorageKeys()).not.toContain('central_auth_session');
    });
  });
}
