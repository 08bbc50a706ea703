import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { expectAccessible, windowHost } from '../support/accessibility';
import { DesktopApp, page } from '../support/desktop-app';
import { startStandin, type Standin } from '../support/standin';
import { goTo, seedUserWithKevra, signInInWindow } from '../support/window-sign-in';

// The settings page in the desktop window: the reset of all local data,
// which restarts the application signed out, and signing out.
describe('the settings page in the desktop window', () => {
  let standin: Standin;
  let app: DesktopApp;
  const email = `settings.${Date.now()}@example.com`;
  let storeFile: string;

  const localStorageKeys = () => app.run<string[]>(`return Object.keys(localStorage)`);

  async function shot(name: string, card: string) {
    await app.run(
      `document.querySelector('section[aria-label="${card}"]')?.scrollIntoView({ block: 'center' }); return true;`,
    );
    await new Promise((r) => setTimeout(r, 2_000));
    await app.screenshot(name);
  }

  beforeAll(async () => {
    standin = await startStandin();
    await seedUserWithKevra(standin, email);
    app = await DesktopApp.start();
    storeFile = join(app.home, '.local/share/ai.tirvo.veltrano/stores/.settings.dat');
    await signInInWindow(app, standin, email);
  }, 90_000);
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
  });

  it('shows the profile, the Updates card and the Troubleshooting card', async () => {
    await goTo(app, '/settings/', 'Manage your account');
    await app.waitFor(page.hasText('Current Version\n0.2.12')); // asked of the shell once the page is up
    const text = await app.run<string>(`return document.body.innerText`);
    expect(text).toContain(`Email\n${email}`);
    expect(text).toMatch(/Member Since\n[A-Z][a-z]+ \d{1,2}, \d{4}/);
    expect(text).toContain('Current Version\n0.2.12');
    expect(text).toContain('Troubleshooting');
    await expectAccessible(windowHost(app), 'desktop-settings');
  });

  it('resets all local data after confirmation and restarts signed out', async () => {
    await expect
      .poll(() => existsSync(storeFile) && readFileSync(storeFile, 'utf8'), { timeout: 10_000 })
      .toContain('confirmed-integrations-');
    expect(await localStorageKeys()).toContain('central_auth_session');

    await app.waitFor(page.clickButton('Reset App Data'));
    await app.waitFor(
      page.hasText('Are you sure? This will clear all local data and restart the app. You will need to sign in again.'),
    );
    await shot('settings-reset-confirmation', 'Troubleshooting');
    await expectAccessible(windowHost(app), 'desktop-settings-reset-confirmation');
    await app.waitFor(page.clickButton('Yes, Reset Everything'));
    await app.waitFor(page.hasText('App data cleared. Restarting...'));
    await app.screenshot('settings-reset-done');

    await app.waitForStarts(2);
    await app.waitFor(page.hasText("What's your email?"), 30_000);
    expect(await app.run(`return location.pathname`)).toBe('/');
    expect(JSON.parse(readFileSync(storeFile, 'utf8'))).toEqual({});
    expect(await localStorageKeys()).toEqual([]);
  });

  it('signing out from the settings page leads to the sign-in screen at "/"', async () => {
    await signInInWindow(app, standin, email);
    await goTo(app, '/settings/', 'Manage your account');
    await app.waitFor(page.clickButton('Log Out'));
    await app.waitFor(
      `return location.pathname === '/' && document.body.innerText.includes("What's your email?")`,
      30_000,
    );
    expect(await localStorageKeys()).not.toContain('central_auth_session');
  });
});
