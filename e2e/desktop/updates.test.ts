import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { expectAccessible, windowHost } from '../support/accessibility';
import { DesktopApp, page } from '../support/desktop-app';
import { startStandin, type Standin } from '../support/standin';
import { INSTALLED_VERSION, NEXT_VERSION, OLDER_VERSION, UpdateRelease } from '../support/update-release';
import { goTo, seedUserWithKevra, signIn } from '../support/sign-in';

const post = (cmd: string) =>
  `return await window.webkit.messageHandlers.veltrano.postMessage({ cmd: ${JSON.stringify(cmd)}, args: {} });`;
const cardText = `(document.querySelector('section[aria-label="Updates"]')?.innerText ?? '')`;
const updatesCard = `return ${cardText};`;
const cardSays = (text: string) => `return ${cardText}.includes(${JSON.stringify(text)});`;
const bannerText = `return [...document.querySelectorAll('[role=status]')].find((e) => e.innerText.includes('An update is available'))?.innerText ?? ''`;

// The whole update road in the desktop window: an installed copy of the
// application, the stand-in's feed offering the next version signed with the
// key the build trusts, the banner, the settings page's Updates card, the
// download with progress, the installation and the restart into the new
// version; and before it every refusal, each leaving the installation as it
// was.
describe('updates in the desktop window', () => {
  let release: UpdateRelease;
  let standin: Standin;
  let app: DesktopApp;
  const email = `updates.${Date.now()}@example.com`;

  const setFeed = (update_feed: Record<string, unknown>) => standin.control('POST', 'control', { update_feed });
  const startInstalled = () => DesktopApp.start({ executable: release.installedExecutable, home: release.home });
  const reportedVersion = async () => (await app.run<{ value: string }>(post('plugin:app|version'))).value;

  // The Updates card in view; a scrolling area can paint a moment after the
  // rest of the window.
  async function shot(name: string, settleMs = 2_000) {
    await app.run(
      `document.querySelector('section[aria-label="Updates"]')?.scrollIntoView({ block: 'center' }); return true;`,
    );
    await new Promise((r) => setTimeout(r, settleMs));
    await app.screenshot(name);
  }

  async function freshSettingsPage() {
    await goTo(app, '/dashboard/');
    await goTo(app, '/settings/', 'Manage your account');
    await app.waitFor(cardSays('Check for Updates'));
  }

  function expectInstallationUntouched() {
    expect(readFileSync(release.installedExecutable).equals(release.installedBytes)).toBe(true);
    expect(readdirSync(release.root).filter((name) => name.startsWith('.Veltrano'))).toEqual([]);
  }

  beforeAll(async () => {
    release = new UpdateRelease();
    expect(release.signingKey).toBe(release.trustedKey());
    standin = await startStandin({ updatesDir: release.feedDir });
    await seedUserWithKevra(standin, email);
    app = await startInstalled();
    await signIn(app, standin, email);
  }, 120_000);
  afterEach(async () => {
    release.restore();
    await standin.control('DELETE', 'control');
  });
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
    release?.remove();
  });

  it('the banner announces the newer release once the protected frame appears', async () => {
    const banner = await app.waitFor<string>(bannerText);
    expect(banner).toMatch(new RegExp(`^An update is available\\s*\\(v${NEXT_VERSION.replaceAll('.', '\\.')}\\)`));
    expect(banner).toContain('Open Settings');
    // Above the title bar, across the window.
    expect(
      await app.run(`
        const bar = [...document.querySelectorAll('[role=status]')].find((e) => e.innerText.includes('An update is available')).getBoundingClientRect();
        const title = document.querySelector('[data-shell-drag-region]').getBoundingClientRect();
        return bar.top === 0 && bar.bottom <= title.top && bar.width === window.innerWidth;`),
    ).toBe(true);
    expect(await standin.requests('/api/veltrano-shell/updates')).toHaveLength(1);
    await shot('update-banner');
    await expectAccessible(windowHost(app), 'desktop-update-banner');
  });

  it.each([
    { name: 'a tampered archive', arrange: () => release.tamperArchive(), message: 'Failed to install update' },
    {
      name: 'a signature by a key the build does not trust',
      arrange: () => release.signWithOtherKey(),
      message: 'Failed to install update',
    },
    { name: 'a spoiled signature', feed: { mode: 'bad-signature' }, message: 'Failed to install update' },
    {
      name: 'an archive signed for an older version',
      arrange: () => release.signForOlderVersion(),
      message: `The update was refused: it is signed for version ${OLDER_VERSION}, but the feed offered ${NEXT_VERSION}`,
      offered: true,
    },
    {
      name: 'a truncated download',
      feed: { mode: 'truncated', truncate_ratio: 0.4 },
      message: 'Failed to install update',
    },
    { name: 'a manifest without a version', feed: { mode: 'missing-version' }, message: 'Failed to check for updates' },
  ])('refuses $name with the error box', async ({ name, arrange, feed, message, offered }) => {
    arrange?.();
    if (feed) await setFeed(feed);
    await freshSettingsPage();
    await app.waitFor(page.clickButton('Check for Updates'));
    const installs = offered || message === 'Failed to install update';
    if (installs) {
      await app.waitFor(cardSays(`New Version Available\n${NEXT_VERSION}`));
      await app.waitFor(page.clickButton('Install Update & Restart'));
    }
    await app.waitFor(cardSays(`${message}\nDismiss`), 30_000);
    // A refused release is not offered again as it stands: the refusal stays, with the check.
    const card = await app.run<string>(updatesCard);
    expect(card).toContain('Check for Updates');
    expect(card).not.toContain('Install Update & Restart');
    await shot(`updates-card-refused-${name.replaceAll(' ', '-')}`);
    expectInstallationUntouched();
    await app.waitFor(page.clickButton('Dismiss'));
    await app.waitFor(`return !document.querySelector('section[aria-label="Updates"] [role=alert]')`);
  });

  it('after the refusals the installed application still starts as the old version', async () => {
    await app.quit();
    app = await startInstalled();
    await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
    expect(await reportedVersion()).toBe(INSTALLED_VERSION);
    expectInstallationUntouched();
  });

  // What has arrived of downloads of the new version: each download writes a
  // file of its own in the cache folder's updates.
  const partialDownloads = () => {
    const folder = join(release.home, '.cache', 'ai.tirvo.veltrano', 'updates');
    if (!existsSync(folder)) return [];
    const own = new RegExp(`^update-${NEXT_VERSION.replaceAll('.', '\\.')}-\\d+-\\d+\\.tar\\.gz$`);
    return readdirSync(folder).filter((name) => own.test(name));
  };
  // Starts the installation with the download slowed to about a minute, and
  // waits until a little of it has arrived.
  async function startSlowDownload() {
    const size = readFileSync(release.feedArchive).length;
    await setFeed({ mode: 'drip', drip_bytes: Math.ceil(size / 240), drip_interval_ms: 250 });
    await freshSettingsPage();
    await app.waitFor(page.clickButton('Check for Updates'));
    await app.waitFor(cardSays(`New Version Available\n${NEXT_VERSION}`));
    await app.waitFor(page.clickButton('Install Update & Restart'));
    await app.waitFor(
      `return Number(document.querySelector('[role=progressbar]')?.getAttribute('aria-valuenow')) >= 1`,
    );
    expect(partialDownloads()).toHaveLength(1);
  }

  it('closing the window during a download ends the program at once and removes what arrived', async () => {
    await startSlowDownload();
    // The click ends the program, which may leave the script unanswered.
    void app.run(`document.querySelector('button[title="Close"]').click(); return true;`).catch(() => undefined);
    expect(await app.endsWithin(15_000)).toBe(true);
    expect(app.ending).toEqual({ code: 0, signal: null });
    expect(partialDownloads()).toEqual([]);
    expectInstallationUntouched();
    app = await startInstalled();
  }, 120_000);

  it('what a download killed half-way left is swept at the next start, once the page is up', async () => {
    await startSlowDownload();
    expect(await app.endsWithin(0)).toBe(false); // killed
    expect(partialDownloads()).toHaveLength(1);
    app = await startInstalled();
    await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
    await expect.poll(partialDownloads, { timeout: 10_000 }).toEqual([]);
    expectInstallationUntouched();
  }, 120_000);

  it('shows the release on the settings page, installs it with progress and restarts as the new version', async () => {
    await app.waitFor(page.clickButton('Open Settings'));
    await app.waitFor(`return location.pathname === '/settings/'`);
    await app.waitFor(cardSays(`Current Version\n${INSTALLED_VERSION}`));
    await shot('updates-card-idle');

    // The feed holds the check until the screenshot of the checking state.
    await standin.control('POST', 'control', { switches: [{ listener: 'updates', path: '/api/*', hang: true }] });
    await app.waitFor(page.clickButton('Check for Updates'));
    await app.waitFor(cardSays('Checking for updates...'));
    await shot('updates-card-checking');
    await standin.control('POST', 'control', { clear_switches: true });

    await app.waitFor(cardSays(`New Version Available\n${NEXT_VERSION}`));
    const card = await app.run<string>(updatesCard);
    expect(card).toContain('Release Date\nMarch 14, 2026');
    expect(card).toContain("What's New\nFaster lenses\nA clearer update card\n\n- fixes for the globe");
    await shot('updates-card-available');
    await expectAccessible(windowHost(app), 'desktop-updates-card-available');

    // Slow the download so that its progress can be seen.
    const size = readFileSync(release.feedArchive).length;
    await setFeed({ mode: 'drip', drip_bytes: Math.ceil(size / 40), drip_interval_ms: 250 });
    await app.waitFor(page.clickButton('Install Update & Restart'));
    await app.waitFor(`
      const bar = document.querySelector('[role=progressbar]');
      const percent = Number(bar?.getAttribute('aria-valuenow'));
      return percent >= 15 && percent <= 50;`);
    const installing = await app.run<string>(updatesCard);
    expect(installing).toMatch(/Installing update\.\.\.\n\d+% complete/);
    expect(installing).not.toContain('Install Update & Restart');
    await shot('updates-card-installing', 1_000);

    // The restart replaces the process in place: the same pid, a new program.
    await app.waitForStarts(2);
    await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
    expect(await reportedVersion()).toBe(NEXT_VERSION);
    expect(readFileSync(release.installedExecutable).equals(release.releaseExecutable)).toBe(true);
    expect(readdirSync(release.root).filter((name) => name.startsWith('.Veltrano'))).toEqual([]);
    // The banner of the new version asks the feed with it.
    const lastCheck = async () => (await standin.requests('/api/veltrano-shell/updates')).at(-1)?.query;
    await expect.poll(lastCheck, { timeout: 10_000 }).toContain(`current_version=${NEXT_VERSION}`);
  }, 120_000);

  it('the new version finds nothing newer: no banner, and the card says it is up to date', async () => {
    expect(await app.run(bannerText)).toBe('');
    await goTo(app, '/settings/', 'Manage your account');
    await app.waitFor(cardSays(`Current Version\n${NEXT_VERSION}`));
    await app.waitFor(page.clickButton('Check for Updates'));
    await app.waitFor(cardSays('You are on the latest version of Veltrano'));
    await shot('updates-card-up-to-date', 1_500);
    await app.waitFor(cardSays('Check for Updates'), 10_000);
  });

  it('two installations asked for at once: one installs, the other is refused, the folder is one release whole', async () => {
    // The old version again, as installed before.
    await app.quit();
    writeFileSync(release.installedExecutable, release.installedBytes);
    app = await startInstalled();
    await app.waitFor(`return location.pathname === '/dashboard/'`, 30_000);
    const size = readFileSync(release.feedArchive).length;
    await setFeed({ mode: 'drip', drip_bytes: Math.ceil(size / 10), drip_interval_ms: 100 });
    const answers = await app.run<{ ok: boolean; error?: string }[]>(`
      const post = (cmd, args) => window.webkit.messageHandlers.veltrano.postMessage({ cmd, args });
      const found = await post('plugin:updater|check', {});
      if (!found.ok || !found.value) throw new Error('no update offered: ' + JSON.stringify(found));
      const install = (channel) => post('plugin:updater|download_and_install', { rid: found.value.rid, onEvent: '__CHANNEL__:' + channel });
      return await Promise.all([install(900), install(901)]);`);
    expect(answers.filter((answer) => answer.ok)).toHaveLength(1);
    const refused = answers.find((answer) => !answer.ok);
    expect(refused?.error).toBe(
      `another installation of ${release.installDir} is running; try again once it has finished`,
    );
    expect(readFileSync(release.installedExecutable).equals(release.releaseExecutable)).toBe(true);
    expect(readFileSync(join(release.installDir, '.veltrano-bundle'), 'utf8')).toContain('ai.tirvo.veltrano\n');
    expect(readdirSync(release.root).filter((name) => name.startsWith('.Veltrano'))).toEqual([]);
  }, 120_000);
});
