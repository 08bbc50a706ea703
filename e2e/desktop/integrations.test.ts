import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decryptStoredKey } from '../../web/test/encrypt-command';
import { APP_UUID } from '../../web/lib/settings';
import { accountRest, type AccountRest } from '../support/account-rest';
import { expectAccessible, windowHost } from '../support/accessibility';
import { DesktopApp, page } from '../support/desktop-app';
import { startStandin, type Standin } from '../support/standin';

// Three users in the desktop window. Owner A saves a KEVRA key, shares it
// with registered B, invites unregistered C, replaces the key, revokes B and
// deletes the key; B and C see what the owner gave them. D, seeded directly,
// shares a key of their own so that every section situation appears.
describe('sharing a KEVRA key in the desktop window', () => {
  let standin: Standin;
  let rest: AccountRest;
  let app: DesktopApp | null = null;
  const stamp = Date.now();
  const emailA = `owner.${stamp}@example.com`;
  const emailB = `colleague.${stamp}@example.com`;
  const emailC = `newcomer.${stamp}@example.com`;
  const emailD = `other.agency.${stamp}@example.com`;
  const emailE = `late.invite.${stamp}@example.com`;
  const firstKey = `valid-kevra-first-${stamp}`;
  const secondKey = `valid-kevra-second-${stamp}`;
  const homes = {
    a: mkdtempSync(join(tmpdir(), 'veltrano-a-')),
    b: mkdtempSync(join(tmpdir(), 'veltrano-b-')),
    c: mkdtempSync(join(tmpdir(), 'veltrano-c-')),
  };
  let integrationD: string;
  let integrationA: string;
  let idD: string;

  async function open(home: string): Promise<DesktopApp> {
    await app?.quit();
    app = await DesktopApp.start({ home });
    return app;
  }

  async function signIn(window: DesktopApp, email: string, newUser: boolean) {
    await window.waitFor(page.hasText("What's your email?"));
    await window.waitFor(`return !document.querySelector('input[type=email]').disabled`);
    await window.run(page.fill('input[type=email]', email));
    await window.waitFor(page.clickButton('Continue'));
    if (newUser) {
      await window.waitFor(
        `return !!document.querySelector('input[type=checkbox]') && !document.querySelector('input[type=checkbox]').disabled`,
      );
      await window.run(`document.querySelector('input[type=checkbox]').click(); return true;`);
      await window.waitFor(page.clickButton('Create account'));
    }
    await window.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Code character 1'`);
    await window.run(page.fill('[aria-label="Code character 1"]', await standin.latestCode(email)));
    await window.waitFor(page.clickButton('Verify code'));
    await window.waitFor(`return location.pathname === '/dashboard/'`);
  }

  async function openIntegrationsPage(window: DesktopApp) {
    await window.waitFor(
      `const link = document.querySelector('aside nav a[href^="/integrations"]'); if (!link) return false; link.click(); return true;`,
      30_000,
    );
    await window.waitFor(
      `return location.pathname === '/integrations/' && document.body.innerText.includes('Manage your API keys for Veltrano.')`,
    );
  }

  // A scrolling area of the window can paint a second or more after the
  // rest, so screenshots wait for it.
  async function shot(window: DesktopApp, name: string, settleMs = 2_500) {
    await new Promise((r) => setTimeout(r, settleMs));
    await window.screenshot(name);
  }

  const token = (window: DesktopApp) =>
    window.run<string>(`return JSON.parse(localStorage.getItem('central_auth_session')).access_token`);
  const sectionText = (window: DesktopApp) =>
    window.run<string>(`return document.querySelector('section[data-platform="kevra"]').innerText`);
  const clickTitled = (title: string) => `
    const button = document.querySelector('button[title^=${JSON.stringify(title)}]');
    if (!button) return false;
    button.click();
    return true;`;

  async function share(window: DesktopApp, email: string) {
    await window.run(page.fill('input[type=email]', email));
    // events and deals only: drop the two other default scopes
    await window.waitFor(page.clickButton('Projects'));
    await window.waitFor(page.clickButton('Locations'));
    await window.waitFor(page.clickButton('Share access'));
    await window.waitFor(
      `return document.querySelector('input[type=email]').value === '' && document.body.innerText.includes(${JSON.stringify(email)})`,
    );
  }

  beforeAll(async () => {
    // The update feed listens, so that the banner's checks can be counted.
    standin = await startStandin({ updates: true });
    rest = accountRest(standin);
    idD = (await rest.seedUser(emailD)).id;
    [{ id: integrationD }] = await rest.seedRows('integrations', [
      { user_id: idD, integration_type: 'api_key', integration_platform: 'kevra', api_key: 'seeded', is_active: true },
    ]);
  });
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
    for (const home of Object.values(homes)) rmSync(home, { recursive: true, force: true });
  });

  it('A saves a key, sees the own-key card, then a choice once D shares too', async () => {
    const window = await open(homes.a);
    await signIn(window, emailA, true);
    await window.waitFor(page.hasText('Connect Integration'));
    await window.waitFor(page.clickButton('Select a platform'));
    await window.waitFor(page.clickButton('KEVRA'));
    await window.waitFor(page.clickButton('I am the API key manager'));
    await window.run(page.fill('input[type=password]', firstKey));
    await window.waitFor(page.clickButton('Add API Key'));
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText('Manage my own API Key'));
    expect(await sectionText(window)).not.toContain('Select the integration you want to use:');
    expect(await window.run(`return document.querySelector('section input[readonly]').value`)).toBe('••••••••••••••••');
    await shot(window, 'integrations-own-key');
    await expectAccessible(windowHost(window), 'desktop-integrations-page');

    const { id: idA } = await rest.get(await token(window), '/auth/v1/user');
    [{ id: integrationA }] = await rest.get(await token(window), `/rest/v1/integrations?select=id&user_id=eq.${idA}`);
    await rest.seedRows('integration_shares', [
      {
        integration_id: integrationD,
        owner_user_id: idD,
        shared_with_user_id: idA,
        app_id: APP_UUID,
        scopes: ['projects'],
      },
    ]);
    await window.waitFor(
      `document.querySelector('aside nav a[href^="/dashboard"]').click(); return location.pathname === '/dashboard/';`,
    );
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText('Select the integration you want to use:'));
    const section = await sectionText(window);
    expect(section).toContain('My own API Key');
    expect(section).toContain(`API Access shared by ${emailD}`);
    expect(section).toContain('Manage my own API Key');
    await shot(window, 'integrations-own-and-share');
  }, 120_000);

  it('A shares with registered B and invites unregistered C from the open panel', async () => {
    const window = app!;
    await rest.seedUser(emailB);
    await window.waitFor(page.clickButton('Share Access'));
    await window.waitFor(page.hasText('This API integration has not been shared with any users yet.'));
    await share(window, emailB);
    await share(window, emailC);
    const panel = await window.run<string>(`return document.querySelector('section[data-platform="kevra"]').innerText`);
    expect(panel).toContain('Shared with (in Veltrano)');
    expect(panel).toMatch(new RegExp(`${emailC}\\s*Pending[\\s\\S]*${emailB}\\s*Active`));
    await window.run(`document.querySelector('section h4').scrollIntoView({ block: 'center' }); return true;`);
    await shot(window, 'integrations-share-panel');
    await expectAccessible(windowHost(window), 'desktop-integrations-share-panel');
  });

  it('replacing the key stores a new ciphertext that decrypts to the new key', async () => {
    const window = app!;
    const headers = await token(window);
    const [salt] = await rest.get(headers, '/rest/v1/salt_table?select=*&order=created_at.desc&limit=1');
    const [before] = await rest.get(headers, `/rest/v1/integrations?select=api_key,salt_version&id=eq.${integrationA}`);
    expect(decryptStoredKey(before.api_key, salt.salt, salt.salt_version)).toBe(firstKey);

    await window.waitFor(page.clickButton('Edit'));
    await window.waitFor(
      page.hasText('⚠️ Updating this API key will affect all users who have federated access to this integration'),
    );
    await window.run(page.fill('input[placeholder="Enter new API key"]', secondKey));
    await shot(window, 'integrations-edit-key');
    const feedChecks = async () => (await standin.requests('/api/veltrano-shell/updates')).length;
    const checksBefore = await feedChecks();
    await window.waitFor(page.clickButton('Save'));
    await window.waitFor(`return !!document.querySelector('button[title^="Edit API key"]')`, 30_000);
    // The refresh after the save keeps the page in place: the share panel
    // stays open, and the frame's update banner does not ask the feed again:
    // watch for two seconds.
    await new Promise((r) => setTimeout(r, 2_000));
    expect(
      await window.run(
        `return document.querySelector('section[data-platform="kevra"] button[aria-expanded]')?.getAttribute('aria-expanded')`,
      ),
    ).toBe('true');
    expect(await feedChecks()).toBe(checksBefore);

    const [after] = await rest.get(
      headers,
      `/rest/v1/integrations?select=id,api_key,salt_version&id=eq.${integrationA}`,
    );
    expect(after.id).toBe(integrationA);
    expect(after.api_key).not.toBe(before.api_key);
    expect(after.api_key).not.toContain(secondKey);
    expect(after.salt_version).toBe(salt.salt_version);
    expect(decryptStoredKey(after.api_key, salt.salt, salt.salt_version)).toBe(secondKey);
  });

  it('B signs in and works with the share: one shared card with its scopes', async () => {
    const window = await open(homes.b);
    await signIn(window, emailB, false);
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText(`API Access shared by ${emailA}`));
    const section = await sectionText(window);
    expect(section).toMatch(/Scopes:\s*deals\s*events/);
    expect(section).toContain('Add My Own API Key');
    expect(section).not.toContain('Select the integration you want to use:');
    await shot(window, 'integrations-one-share');
  }, 90_000);

  it("C signs up, the invitation becomes a share, and with D's share C chooses between two", async () => {
    const window = await open(homes.c);
    await signIn(window, emailC, true);
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText(`API Access shared by ${emailA}`));
    const idC = (await rest.get(await token(window), '/auth/v1/user')).id;
    await rest.seedRows('integration_shares', [
      {
        integration_id: integrationD,
        owner_user_id: idD,
        shared_with_user_id: idC,
        app_id: APP_UUID,
        scopes: ['projects', 'travels'],
      },
    ]);
    await window.waitFor(
      `document.querySelector('aside nav a[href^="/dashboard"]').click(); return location.pathname === '/dashboard/';`,
    );
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText('Select the integration you want to use:'));
    const section = await sectionText(window);
    expect(section).toContain(`API Access shared by ${emailD}`);
    expect(section).toMatch(/Scopes:\s*deals\s*events/);
    expect(section).toContain('Add My Own API Key');
    await shot(window, 'integrations-two-shares');
  }, 90_000);

  it('A revokes B; delete arms, disarms after 3 s, and a second click removes the key with its shares and invitations', async () => {
    const window = await open(homes.a);
    await openIntegrationsPage(window);
    await window.waitFor(page.hasText('Manage my own API Key'));
    await window.waitFor(page.clickButton('Share Access'));
    await window.waitFor(page.hasText(emailB));
    await window.run(`
      const line = [...document.querySelectorAll('button[title="Revoke access"]')].find((b) => b.parentElement.innerText.includes(${JSON.stringify(emailB)}));
      line.click();
      return true;`);
    await window.waitFor(`return !document.body.innerText.includes(${JSON.stringify(emailB)})`);
    // C's converted share is listed as active now; E gets an invitation that is still open at deletion.
    expect(await sectionText(window)).toMatch(new RegExp(`${emailC}\\s*Active`));
    await share(window, emailE);

    const headers = await token(window);
    const shares = () =>
      rest.get(headers, `/rest/v1/integration_shares?select=id,is_active&integration_id=eq.${integrationA}`);
    const invitations = () =>
      rest.get(headers, `/rest/v1/integration_invitations?select=id,status&integration_id=eq.${integrationA}`);
    expect((await shares()).length).toBe(2); // B's revoked row and C's
    expect(await invitations()).toEqual(expect.arrayContaining([expect.objectContaining({ status: 'pending' })]));

    await window.waitFor(clickTitled('Delete integration'));
    await window.waitFor(
      `return document.querySelector('button[title^="Click again to confirm"]')?.innerText === 'Sure?'`,
      1_000,
    );
    await shot(window, 'integrations-delete-armed', 1_000);
    await expectAccessible(windowHost(window), 'desktop-integrations-delete-armed');
    // The screenshot and the accessibility check may outlast the 3 s on a busy
    // machine: the timing is measured on an arming of its own.
    await window.waitFor(`return !!document.querySelector('button[title^="Delete integration"]')`, 5_000);
    await window.waitFor(clickTitled('Delete integration'));
    const armedAt = Date.now();
    await new Promise((r) => setTimeout(r, Math.max(0, armedAt + 2_000 - Date.now())));
    expect(await window.run(`return !!document.querySelector('button[title^="Click again to confirm"]')`)).toBe(true);
    await window.waitFor(`return !!document.querySelector('button[title^="Delete integration"]')`, 3_000);
    expect(Date.now() - armedAt).toBeGreaterThanOrEqual(2_900);

    await window.waitFor(clickTitled('Delete integration'));
    await window.waitFor(clickTitled('Click again to confirm'));
    await window.waitFor(page.hasText('Add My Own API Key'), 20_000);
    expect(await rest.get(headers, `/rest/v1/integrations?select=id&id=eq.${integrationA}`)).toEqual([]);
    expect(await shares()).toEqual([]);
    expect(await invitations()).toEqual([]);
    expect(await sectionText(window)).toContain(`API Access shared by ${emailD}`);
    await shot(window, 'integrations-after-delete');
  }, 90_000);

  it("B's next fetch no longer lists the share and the gate asks B for an integration", async () => {
    const window = await open(homes.b);
    await window.waitFor(page.hasText('Connect Integration'), 30_000);
    await shot(window, 'integrations-gate-after-revoke');
  }, 60_000);

  it('the outbox holds one notification per share and invitation', async () => {
    for (const email of [emailB, emailC, emailE]) {
      const notes = (await rest.outbox(email)).filter((mail) => mail.kind === 'share');
      expect(notes, email).toHaveLength(1);
      expect(notes[0]).toMatchObject({ owner: emailA, platform: 'KEVRA', scopes: ['deals', 'events'] });
    }
  });
});
