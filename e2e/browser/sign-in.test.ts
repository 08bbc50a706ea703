import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import { chromiumHost, expectAccessible } from '../support/accessibility';
import { launchChromium } from '../support/browser';
import { ARTIFACTS_DIR } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { serveExport } from '../support/static-server';

// A new user's road in a plain browser: sign-up with terms, the code from
// the stand-in's mailbox, the access gate asking for KEVRA, and saving a key
// refused because only the desktop shell can encrypt it.
describe('sign-in in a plain browser', () => {
  let standin: Standin;
  let site: { url: string; close: () => Promise<void> };
  let browser: Browser;
  let page: Page;
  const email = `new.agent.${Date.now()}@example.com`;
  const shot = (name: string) => page.screenshot({ path: join(ARTIFACTS_DIR, `browser-${name}.png`) });

  beforeAll(async () => {
    standin = await startStandin();
    site = await serveExport(3100);
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 1400, height: 850 } });
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await standin?.stop();
  });

  it('signs up a new address through the terms and the one-time code', async () => {
    await page.goto(`${site.url}/`);
    await page.getByPlaceholder('you@example.com').fill(email);
    await shot('email-step');
    await page.getByRole('button', { name: 'Continue' }).click();

    await page.getByText('One last thing').waitFor();
    const create = page.getByRole('button', { name: 'Create account' });
    // The box can be ticked only once the text has been revealed.
    await expect.poll(() => page.getByRole('checkbox').isEnabled()).toBe(true);
    await expect(create.isDisabled()).resolves.toBe(true);
    // the tick box itself, at the label's left edge (the text holds links)
    await page.locator('label', { hasText: 'I agree to the' }).click({ position: { x: 10, y: 10 } });
    await shot('terms-step');
    await create.click();

    await page.getByText('Check your inbox').waitFor();
    const code = await standin.latestCode(email);
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Code character 1');
    await shot('code-step');
    await page.keyboard.type(code);
    await page.waitForURL('**/dashboard/');
  });

  it('asks for the required KEVRA integration and refuses to save a key without the desktop shell', async () => {
    await page.getByText('Connect Integration').waitFor();
    await page.getByText('Select a platform').click();
    await page.getByRole('button', { name: 'KEVRA' }).click();
    await page.getByText('Get an invite from your API key manager').waitFor();
    await shot('integrations-dialog');
    await expectAccessible(chromiumHost(page), 'browser-integrations-dialog-invite');
    await page.getByRole('button', { name: 'I am the API key manager' }).click();
    await page.getByPlaceholder('Enter your API key').fill('kv_test_valid_key_0001');
    await page.getByRole('button', { name: 'Add API Key' }).click();
    await expect(page.getByRole('dialog').getByRole('alert').textContent()).resolves.toBe('Failed to validate API key');
    await shot('key-refused');
    await expectAccessible(chromiumHost(page), 'browser-integrations-dialog-key-refused');
  });

  it('keeps the session across a reload', async () => {
    await page.reload();
    await page.getByText('Connect Integration').waitFor();
    expect(page.url()).toMatch(/\/dashboard\/$/);
  });
});
