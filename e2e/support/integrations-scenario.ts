import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decryptStoredKey } from '../../web/test/encrypt-command';
import { APP_UUID } from '../../web/lib/settings';
import { accountRest, type AccountRest } from './account-rest';
import { page } from './desktop-app';
import type { PageDriver } from './page-driver';
import { addKevraRow, goTo, sessionToken, signIn } from './sign-in';
import { startStandin, type Standin } from './standin';

// Sharing a KEVRA key among users, written once for the desktop window and
// for Chromium. Owner A gets a key (saved through the page in the window;
// made through the account service's REST interface in a plain browser,
// where no key can be saved without the shell), shares it with registered
// B, invites unregistered C, replaces the key, revokes B and deletes the
// key; B and C see what the owner gave them. D, seeded directly, shares a
// key of their own so that every section situation appears.

const INTEGRATIONS = ['/integrations/', 'Manage your API keys for Veltrano.'] as const;
const KEVRA_SECTION = `document.querySelector('section[data-platform="kevra"]')`;
const SHARE_EMAIL = 'input[placeholder="colleague@example.com"]';
// The page's own alert, not the router's route announcer.
const PAGE_ALERT = `document.querySelector('[role=alert]:not(#__next-route-announcer__)')`;
// The people, each with a window home or a browser profile of their own.
const PERSON = { a: 'first', b: 'b', c: 'c' } as const;

export function integrationsScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let rest: AccountRest;
    let driver: PageDriver;
    const stamp = `${process.pid}.${Date.now()}`;
    const emailA = `owner.${stamp}@example.com`;
    const emailB = `colleague.${stamp}@example.com`;
    const emailC = `newcomer.${stamp}@example.com`;
    const emailD = `other.agency.${stamp}@example.com`;
    const emailE = `late.invite.${stamp}@example.com`;
    const firstKey = `valid-kevra-first-${stamp}`;
    const secondKey = `valid-kevra-second-${stamp}`;
    let integrationD: string;
    let integrationA: string;
    let idD: string;

    const sectionText = () => driver.run<string>(`return ${KEVRA_SECTION}.innerText`);
    const openIntegrationsPage = () => goTo(driver, ...INTEGRATIONS);
    // Away and back, so that the page reads the shares anew.
    const reopenIntegrationsPage = async () => {
      await goTo(driver, '/dashboard/');
      await openIntegrationsPage();
    };
    // A new page (the window restarts on the dashboard), back on the integrations page.
    const reloadIntegrationsPage = async () => {
      await driver.reload();
      await openIntegrationsPage();
    };
    const clickTitled = (title: string) => `
      const button = document.querySelector('button[title^=${JSON.stringify(title)}]');
      if (!button) return false;
      button.click();
      return true;`;
    const shareWithD = (userId: string, scopes: string[]) =>
      rest.seedRows('integration_shares', [
        { integration_id: integrationD, owner_user_id: idD, shared_with_user_id: userId, app_id: APP_UUID, scopes },
      ]);

    async function share(email: string) {
      await driver.run(page.fill(SHARE_EMAIL, email));
      // events and deals only: drop the two other default scopes
      await driver.waitFor(page.clickButton('Projects'));
      await driver.waitFor(page.clickButton('Locations'));
      await driver.waitFor(page.clickButton('Share access'));
      await driver.waitFor(
        `return document.querySelector('${SHARE_EMAIL}').value === '' && document.body.innerText.includes(${JSON.stringify(email)})`,
      );
    }

    beforeAll(async () => {
      // The update feed listens, so that the banner's checks can be counted.
      standin = await startStandin({ updates: true });
      rest = accountRest(standin);
      idD = (await rest.seedUser(emailD)).id;
      [{ id: integrationD }] = await rest.seedRows('integrations', [
        {
          user_id: idD,
          integration_type: 'api_key',
          integration_platform: 'kevra',
          api_key: 'seeded',
          is_active: true,
        },
      ]);
      driver = await openDriver();
    });
    afterAll(async () => {
      await driver?.close();
      await standin?.stop();
    });

    it('A gets a key, sees the own-key card, then a choice once D shares too', async () => {
      await signIn(driver, standin, emailA, { newUser: true });
      await driver.waitFor(page.hasText('Connect Integration'), 30_000);
      if (driver.isDesktop) {
        await driver.waitFor(page.clickButton('Select a platform'));
        await driver.waitFor(page.clickButton('KEVRA'));
        await driver.waitFor(page.clickButton('I am the API key manager'));
        await driver.run(page.fill('input[type=password]', firstKey));
        await driver.waitFor(page.clickButton('Add API Key'));
      } else {
        await addKevraRow(driver, standin);
        await driver.reload();
      }
      await openIntegrationsPage();
      await driver.waitFor(page.hasText('Manage my own API Key'));
      expect(await sectionText()).not.toContain('Select the integration you want to use:');
      expect(await driver.run(`return document.querySelector('section input[readonly]').value`)).toBe(
        '••••••••••••••••',
      );
      await driver.screenshot('integrations-own-key');
      await driver.expectAccessible('integrations-page');

      const token = await sessionToken(driver);
      const { id: idA } = await rest.get(token, '/auth/v1/user');
      [{ id: integrationA }] = await rest.get(token, `/rest/v1/integrations?select=id&user_id=eq.${idA}`);
      await shareWithD(idA, ['projects']);
      await reopenIntegrationsPage();
      await driver.waitFor(page.hasText('Select the integration you want to use:'));
      const section = await sectionText();
      expect(section).toContain('My own API Key');
      expect(section).toContain(`API Access shared by ${emailD}`);
      expect(section).toContain('Manage my own API Key');
      await driver.screenshot('integrations-own-and-share');
    }, 120_000);

    it('A shares with registered B and invites unregistered C from the open panel', async () => {
      await rest.seedUser(emailB);
      await driver.waitFor(page.clickButton('Share Access'));
      await driver.waitFor(page.hasText('This API integration has not been shared with any users yet.'));
      await share(emailB);
      await share(emailC);
      const panel = await sectionText();
      expect(panel).toContain('Shared with (in Veltrano)');
      expect(panel).toMatch(new RegExp(`${emailC}\\s*Pending[\\s\\S]*${emailB}\\s*Active`));
      await driver.run(`document.querySelector('section h4').scrollIntoView({ block: 'center' }); return true;`);
      await driver.screenshot('integrations-share-panel');
      await driver.expectAccessible('integrations-share-panel');
    });

    it('replacing the key stores a new ciphertext that decrypts to the new key', async (context) => {
      if (!driver.isDesktop) return context.skip();
      const headers = await sessionToken(driver);
      const [salt] = await rest.get(headers, '/rest/v1/salt_table?select=*&order=created_at.desc&limit=1');
      const [before] = await rest.get(
        headers,
        `/rest/v1/integrations?select=api_key,salt_version&id=eq.${integrationA}`,
      );
      expect(decryptStoredKey(before.api_key, salt.salt, salt.salt_version)).toBe(firstKey);

      await driver.waitFor(page.clickButton('Edit'));
      await driver.waitFor(
        page.hasText('⚠️ Updating this API key will affect all users who have federated access to this integration'),
      );
      await driver.run(page.fill('input[placeholder="Enter new API key"]', secondKey));
      await driver.screenshot('integrations-edit-key');
      const feedChecks = async () => (await standin.requests('/api/veltrano-shell/updates')).length;
      const checksBefore = await feedChecks();
      await driver.waitFor(page.clickButton('Save'));
      await driver.waitFor(`return !!document.querySelector('button[title^="Edit API key"]')`, 30_000);
      // The refresh after the save keeps the page in place: the share panel
      // stays open, and the frame's update banner does not ask the feed again:
      // watch for two seconds.
      await new Promise((r) => setTimeout(r, 2_000));
      expect(
        await driver.run(
          `return ${KEVRA_SECTION}.querySelector('button[aria-expanded]')?.getAttribute('aria-expanded')`,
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

    it('replacing the key fails without the desktop shell and says so', async (context) => {
      if (driver.isDesktop) return context.skip();
      await driver.waitFor(page.clickButton('Edit'));
      await driver.run(page.fill('input[placeholder="Enter new API key"]', secondKey));
      await driver.waitFor(page.clickButton('Save'));
      await driver.waitFor(`return ${PAGE_ALERT}?.textContent === 'Failed to validate API key'`);
      await driver.waitFor(page.clickButton('Cancel'));
      await driver.waitFor(`return !${PAGE_ALERT}`);
    });

    it('shows a section for an unlisted platform id, and none when nothing is required', async (context) => {
      if (driver.isDesktop) return context.skip();
      const token = await sessionToken(driver);
      const { id } = await rest.get(token, '/auth/v1/user');
      await rest.post(token, '/rest/v1/integrations', {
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
      const sectionNames = `return [...document.querySelectorAll('section h2')].map((h) => h.innerText)`;
      try {
        await config(['kevra', 'hubspot']);
        await reloadIntegrationsPage();
        await driver.waitFor(
          `return document.querySelector('section[data-platform="hubspot"] h2')?.innerText === 'HUBSPOT'`,
          30_000,
        );
        expect(await driver.run(sectionNames)).toEqual(['KEVRA', 'HUBSPOT']);
        await driver.screenshot('integrations-unknown-platform');

        await standin.clearSwitches();
        await config([]);
        await reloadIntegrationsPage();
        expect(await driver.run(`return document.querySelectorAll('section').length`)).toBe(0);
        await driver.screenshot('integrations-nothing-required');
      } finally {
        await standin.clearSwitches();
      }
      await reloadIntegrationsPage();
      await driver.waitFor(page.hasText('Manage my own API Key'), 30_000);
    }, 90_000);

    it('B signs in and works with the share: one shared card with its scopes', async () => {
      await driver.switchTo(PERSON.b);
      await signIn(driver, standin, emailB);
      await openIntegrationsPage();
      await driver.waitFor(page.hasText(`API Access shared by ${emailA}`));
      const section = await sectionText();
      expect(section).toMatch(/Scopes:\s*deals\s*events[\s\S]*Add My Own API Key/);
      expect(section).not.toContain('Select the integration you want to use:');
      await driver.screenshot('integrations-one-share');
    }, 90_000);

    it("C signs up, the invitation becomes a share, and with D's share C chooses between two", async () => {
      await driver.switchTo(PERSON.c);
      await signIn(driver, standin, emailC, { newUser: true });
      await openIntegrationsPage();
      await driver.waitFor(page.hasText(`API Access shared by ${emailA}`));
      expect(await sectionText()).toMatch(/Scopes:\s*deals\s*events/);
      const idC = (await rest.get(await sessionToken(driver), '/auth/v1/user')).id;
      await shareWithD(idC, ['projects', 'travels']);
      await reopenIntegrationsPage();
      await driver.waitFor(page.hasText('Select the integration you want to use:'));
      const section = await sectionText();
      expect(section).toContain(`API Access shared by ${emailD}`);
      expect(section).toMatch(/Scopes:\s*deals\s*events/);
      expect(section).toContain('Add My Own API Key');
      await driver.screenshot('integrations-two-shares');
    }, 90_000);

    it('A revokes B; delete arms, disarms after 3 s, and a second click removes the key with its shares and invitations', async () => {
      await driver.switchTo(PERSON.a);
      await openIntegrationsPage();
      await driver.waitFor(page.hasText('Manage my own API Key'));
      await driver.waitFor(page.clickButton('Share Access'));
      await driver.waitFor(page.hasText(emailB));
      await driver.run(`
        const line = [...document.querySelectorAll('button[title="Revoke access"]')].find((b) => b.parentElement.innerText.includes(${JSON.stringify(emailB)}));
        line.click();
        return true;`);
      await driver.waitFor(`return !document.body.innerText.includes(${JSON.stringify(emailB)})`);
      // C's converted share is listed as active now; E gets an invitation that is still open at deletion.
      expect(await sectionText()).toMatch(new RegExp(`${emailC}\\s*Active`));
      await share(emailE);

      const headers = await sessionToken(driver);
      const shares = () =>
        rest.get(headers, `/rest/v1/integration_shares?select=id,is_active&integration_id=eq.${integrationA}`);
      const invitations = () =>
        rest.get(headers, `/rest/v1/integration_invitations?select=id,status&integration_id=eq.${integrationA}`);
      expect((await shares()).length).toBe(2); // B's revoked row and C's
      expect(await invitations()).toEqual(expect.arrayContaining([expect.objectContaining({ status: 'pending' })]));

      await driver.waitFor(clickTitled('Delete integration'));
      await driver.waitFor(
        `return document.querySelector('button[title^="Click again to confirm"]')?.innerText === 'Sure?'`,
        1_000,
      );
      await driver.screenshot('integrations-delete-armed');
      await driver.expectAccessible('integrations-delete-armed');
      // The screenshot and the accessibility check may outlast the 3 s on a busy
      // machine: the timing is measured on an arming of its own.
      await driver.waitFor(`return !!document.querySelector('button[title^="Delete integration"]')`, 5_000);
      await driver.waitFor(clickTitled('Delete integration'));
      const armedAt = Date.now();
      await new Promise((r) => setTimeout(r, Math.max(0, armedAt + 2_000 - Date.now())));
      expect(await driver.run(`return !!document.querySelector('button[title^="Click again to confirm"]')`)).toBe(true);
      await driver.waitFor(`return !!document.querySelector('button[title^="Delete integration"]')`, 3_000);
      expect(Date.now() - armedAt).toBeGreaterThanOrEqual(2_900);

      await driver.waitFor(clickTitled('Delete integration'));
      await driver.waitFor(clickTitled('Click again to confirm'));
      await driver.waitFor(page.hasText('Add My Own API Key'), 20_000);
      expect(await rest.get(headers, `/rest/v1/integrations?select=id&id=eq.${integrationA}`)).toEqual([]);
      expect(await shares()).toEqual([]);
      expect(await invitations()).toEqual([]);
      expect(await sectionText()).toContain(`API Access shared by ${emailD}`);
      await driver.screenshot('integrations-after-delete');
    }, 90_000);

    it("B's next fetch no longer lists the share and the gate asks B for an integration", async () => {
      await driver.switchTo(PERSON.b);
      await driver.waitFor(page.hasText('Connect Integration'), 30_000);
      await driver.screenshot('integrations-gate-after-revoke');
    }, 60_000);

    it('the outbox holds one notification per share and invitation', async () => {
      for (const email of [emailB, emailC, emailE]) {
        const notes = (await rest.outbox(email)).filter((mail) => mail.kind === 'share');
        expect(notes, email).toHaveLength(1);
        expect(notes[0]).toMatchObject({ owner: emailA, platform: 'KEVRA', scopes: ['deals', 'events'] });
      }
    });
  });
}
