import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import { chromiumHost, expectAccessible } from '../support/accessibility';
import { launchChromium, signInInBrowser } from '../support/browser';
import { ARTIFACTS_DIR } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { serveExport } from '../support/static-server';
import { seedUserWithKevra } from '../support/window-sign-in';

// The settings page in a plain browser: the profile and the troubleshooting
// card; the Updates card belongs to the desktop application alone.
describe('the settings page in Chromium', () => {
  let standin: Standin;
  let site: { url: string; close: () => Promise<void> };
  let browser: Browser;
  let page: Page;
  const email = `settings.browser.${Date.now()}@example.com`;

  beforeAll(async () => {
    standin = await startStandin();
    await seedUserWithKevra(standin, email);
    site = await serveExport(3100);
    browser = await launchChromium();
    page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
    await signInInBrowser(page, site.url, standin, email);
  }, 90_000);
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await standin?.stop();
  });

  it('shows the signed-in profile, without the desktop-only Updates and Troubleshooting cards', async () => {
    await page.locator('aside nav a[href^="/settings"]').click();
    await page.getByText('Manage your account').waitFor();
    const text = await page.locator('body').innerText();
    expect(text).toContain(email);
    expect(text).toMatch(/Member Since\s+[A-Z][a-z]+ \d{1,2}, \d{4}/i);
    expect(text).not.toContain('Troubleshooting');
    // Off the sidebar, and past its highlight's transition, for the picture.
    await page.mouse.move(700, 700);
    await page.evaluate(() => Promise.all(document.getAnimations().map((animation) => animation.finished)));
    await page.screenshot({ path: join(ARTIFACTS_DIR, 'browser-settings.png'), fullPage: true });
    await expectAccessible(chromiumHost(page), 'browser-settings');
  });
});
