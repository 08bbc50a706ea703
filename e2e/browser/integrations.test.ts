import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { join } from 'node:path';
import { accountRest, type AccountRest } from '../support/account-rest';
import { chromiumHost, expectAccessible } from '../support/accessibility';
import { launchChromium, signInInBrowser } from '../support/browser';
import { ARTIFACTS_DIR } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { serveExport } from '../support/static-server';

// Three users in Chromium. No key can be saved without the desktop shell, so
// the owner's KEVRA row is created through the account service's REST
// interface with the owner's token; everything else goes through the page.
describe('sharing a KEVRA key in a plain browser', () => {
  let standin: Standin;
  let rest: AccountRest;
  let site: { url: string; close: () => Promise<void> };
  let browser: Browser;
  const pages: Record<string, Page> = {};
  const stamp = Date.now();
  const emailA = `owner.${stamp}@example.com`;
  const emailB = `colleague.${stamp}@example.com`;
  const emailC = `newcomer.${stamp}@example.com`;
  const emailE = `late.invite.${stamp}@example.com`;
  let integrationA: string;

  const shot = (page: Page, name: string) =>
    page.screenshot({ path: join(ARTIFACTS_DIR, `browser-${name}.png`), fullPage: true });
  const token = (page: Page) =>
    page.evaluate(() => JSON.parse(localStorage.getItem('central_auth_session')!).access_token as string);
  // The page's own alert, not the router's route announcer.
  const pageAlert = (page: Page) => page.locator('[role=alert]:not(#__next-route-announcer__)');
  const kevraSection = (page: Page) => page.locator('section[data-platform="kevra"]');

  async function signIn(name: string, email: string, newUser: boolean): Promise<Page> {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = (pages[name] = await context.newPage());
    await signInInBrowser(page, site.url, standin, email, newUser);
    return page;
  }

  async function openIntegrations(page: Page) {
    await page.locator('aside nav a[href^="/integrations"]').click();
    await page.getByText('Manage your API keys for Veltrano.').waitFor();
  }

  async function share(page: Page, email: string) {
    await page.getByPlaceholder('colleague@example.com').fill(email);
    await page.getByRole('button', { name: 'Projects', exact: true }).click();
    await page.getByRole('button', { name: 'Locations', exact: true }).click();
    await page.getByRole('button', { name: 'Share access', exact: true }).click();
    await expect.poll(() => page.getByPlaceholder('colleague@example.com').inputValue()).toBe('');
    await page.getByText(email).waitFor();
  }

  beforeAll(async () => {
    standin = await startStandin();
    rest = accountRest(standin);
    site = await serveExport(3100);
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await standin?.stop();
  });

  it('A, with a KEVRA row of their own, shares with B and invites C', async () => {
    const page = await signIn('a', emailA, true);
    await page.getByText('Connect Integration').waitFor();
    const headers = await token(page);
    const { id } = await rest.get(headers, '/auth/v1/user');
    [{ id: integrationA }] = await rest.post(headers, '/rest/v1/integrations', {
      user_id: id,
      integration_type: 'api_key',
      integration_platform: 'kevra',
      api_key: 'stored-elsewhere',
      is_active: true,
    });
    await page.reload();
    await openIntegrations(page);
    await page.getByText('Manage my own API Key').waitFor();
    await expect(page.getByLabel('Stored API key').inputValue()).resolves.toBe('••••••••••••••••');
    await shot(page, 'integrations-own-key');

    await rest.seedUser(emailB);
    await page.getByRole('button', { name: 'Share Access', exact: true }).click();
    await share(page, emailB);
    await share(page, emailC);
    const lines = await kevraSection(page).innerText();
    expect(lines).toMatch(new RegExp(`${emailC}\\s*Pending[\\s\\S]*${emailB}\\s*Active`));
    await shot(page, 'integrations-share-panel');
    await expectAccessible(chromiumHost(page), 'browser-integrations-share-panel');
  });

  it('replacing the key fails without the desktop shell and says so', async () => {
    const page = pages.a;
    await page.getByRole('button', { name: 'Edit', exact: true }).click();
    await page.getByPlaceholder('Enter new API key').fill('valid-kevra-in-browser');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expect(pageAlert(page).textContent()).resolves.toBe('Failed to validate API key');
    await page.getByRole('button', { name: 'Cancel', exact: true }).click();
    await expect(pageAlert(page).count()).resolves.toBe(0);
  });

  it('shows a section for an unlisted platform id, and none when nothing is required', async () => {
    const page = pages.a;
    const headers = await token(page);
    const { id } = await rest.get(headers, '/auth/v1/user');
    await rest.post(headers, '/rest/v1/integrations', {
      user_id: id,
      integration_type: 'api_key',
      integration_platform: 'hubspot',
      api_key: 'stored-elsewhere',
      is_active: true,
    });
    const config = (required: string[]) =>
      standin.setSwitches([
        {
          path: '/functions/v1/fetch-app-config',
          method: 'POST',
          status: 200,
          body: { name: 'Veltrano', required_integrations: required },
        },
      ]);
    try {
      await config(['kevra', 'hubspot']);
      await page.reload();
      await page.locator('section[data-platform="hubspot"]').getByRole('heading', { name: 'HUBSPOT' }).waitFor();
      await expect(page.locator('section h2').allInnerTexts()).resolves.toEqual(['KEVRA', 'HUBSPOT']);
      await shot(page, 'integrations-unknown-platform');

      await standin.clearSwitches();
      await config([]);
      await page.reload();
      await page.getByText('Manage your API keys for Veltrano.').waitFor();
      await expect(page.locator('section').count()).resolves.toBe(0);
      await shot(page, 'integrations-nothing-required');
    } finally {
      await standin.clearSwitches();
    }
    await page.reload();
    await page.getByText('Manage my own API Key').waitFor();
  });

  it('B signs in and sees the share with its scopes; C signs up and the invitation has become a share', async () => {
    const b = await signIn('b', emailB, false);
    await openIntegrations(b);
    await kevraSection(b).getByText(`API Access shared by ${emailA}`).waitFor();
    await expect(kevraSection(b).innerText()).resolves.toMatch(/Scopes:\s*deals\s*events[\s\S]*Add My Own API Key/);
    await shot(b, 'integrations-one-share');

    const c = await signIn('c', emailC, true);
    await openIntegrations(c);
    await kevraSection(c).getByText(`API Access shared by ${emailA}`).waitFor();
    await expect(kevraSection(c).innerText()).resolves.toMatch(/Scopes:\s*deals\s*events/);
  });

  it("A revokes B, and B's next fetch brings the gate back", async () => {
    const a = pages.a;
    await a.getByRole('button', { name: 'Share Access', exact: true }).click();
    await a.getByText(emailB).waitFor();
    await a
      .locator('div', { has: a.getByText(emailB, { exact: true }) })
      .getByTitle('Revoke access')
      .last()
      .click();
    await expect.poll(() => a.getByText(emailB).count()).toBe(0);
    await expect(kevraSection(a).innerText()).resolves.toMatch(new RegExp(`${emailC}\\s*Active`));

    await pages.b.reload();
    await pages.b.getByText('Connect Integration').waitFor();
    await shot(pages.b, 'integrations-gate-after-revoke');
  });

  it('delete arms, disarms after 3 s, and a second click removes the key with its shares and invitations', async () => {
    const a = pages.a;
    await share(a, emailE);
    const headers = await token(a);
    const shares = () => rest.get(headers, `/rest/v1/integration_shares?select=id&integration_id=eq.${integrationA}`);
    const invitations = () =>
      rest.get(headers, `/rest/v1/integration_invitations?select=id,status&integration_id=eq.${integrationA}`);
    expect((await shares()).length).toBe(2);
    expect(await invitations()).toEqual(expect.arrayContaining([expect.objectContaining({ status: 'pending' })]));

    const unarmed = a.getByTitle('Delete integration (removes all federated shares)');
    const armed = a.getByTitle('Click again to confirm - will remove all federated shares');
    await unarmed.click();
    const armedAt = Date.now();
    await expect(armed.innerText()).resolves.toBe('Sure?');
    await shot(a, 'integrations-delete-armed');
    await unarmed.waitFor({ timeout: 5_000 });
    expect(Date.now() - armedAt).toBeGreaterThanOrEqual(2_900);

    await unarmed.click();
    await armed.click();
    // A has no other KEVRA integration, so the gate asks for one again.
    await a.getByText('Connect Integration').waitFor();
    expect(await rest.get(headers, `/rest/v1/integrations?select=id&id=eq.${integrationA}`)).toEqual([]);
    expect(await shares()).toEqual([]);
    expect(await invitations()).toEqual([]);
  });

  it('the outbox holds one notification per share and invitation', async () => {
    for (const email of [emailB, emailC, emailE]) {
      const notes = (await rest.outbox(email)).filter((mail) => mail.kind === 'share');
      expect(notes, email).toHaveLength(1);
      expect(notes[0]).toMatchObject({ owner: emailA, platform: 'KEVRA', scopes: ['deals', 'events'] });
    }
  });
});
