import { chromium, type Browser, type Page } from 'playwright-core';
import type { Standin } from './standin';

// Debian's chromium, never a downloaded browser. The background-networking
// switches keep it from reaching for hosts this machine cannot reach.
export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
}

// Signs in through the sign-in screen with the mailed code; a new user
// accepts the terms on the way. Resolves once the dashboard's address is shown.
export async function signInInBrowser(
  page: Page,
  siteUrl: string,
  standin: Standin,
  email: string,
  newUser = false,
): Promise<void> {
  await page.goto(`${siteUrl}/`);
  await page.getByPlaceholder('you@example.com').fill(email);
  await page.getByRole('button', { name: 'Continue', exact: true }).click();
  if (newUser) {
    await page.getByText('One last thing').waitFor();
    // The box can be ticked only once the terms have been revealed.
    await page.waitForFunction(
      () => !(document.querySelector('input[type=checkbox]') as HTMLInputElement | null)?.disabled,
    );
    // the tick box itself, at the label's left edge (the text holds links)
    await page.locator('label', { hasText: 'I agree to the' }).click({ position: { x: 10, y: 10 } });
    await page.getByRole('button', { name: 'Create account', exact: true }).click();
  }
  await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Code character 1');
  await page.keyboard.type(await standin.latestCode(email));
  await page.waitForURL('**/dashboard/');
}
