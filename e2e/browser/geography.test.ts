import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { accountRest } from '../support/account-rest';
import { chromiumHost, expectAccessible } from '../support/accessibility';
import { launchChromium, signInInBrowser } from '../support/browser';
import { geographyFigures, type GeographyFigures } from '../support/geography-figures';
import {
  addLens,
  globeCanvasBox,
  globeCardText,
  lensHeadline,
  settledGlobe,
  worldArtistList,
} from '../support/geography-page';
import { hoverableMarker, type CanvasBox } from '../support/globe-projection';
import { ARTIFACTS_DIR } from '../support/paths';
import { startStandin, type Standin } from '../support/standin';
import { serveExport } from '../support/static-server';

// The three geography lenses in Chromium (WebGL through its software
// renderer), their figures checked against the same services run in the
// test process.
describe('the geography lenses in a plain browser', () => {
  let standin: Standin;
  let site: { url: string; close: () => Promise<void> };
  let browser: Browser;
  let page: Page;
  let figures: GeographyFigures;
  const email = `geography.browser.${Date.now()}@example.com`;

  // Runs a snippet written for the window harness (a function body).
  const run = <T>(body: string) =>
    page.evaluate<T, string>((code) => new Function(`return (async () => { ${code} })()`)(), body);
  const waitFor = async <T>(body: string, timeout = 30_000): Promise<T> => {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await run<T>(body);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${body}`);
      await page.waitForTimeout(100);
    }
  };
  const lens = (title: string) =>
    page.locator('.lens-container', { has: page.locator('.gradient-text', { hasText: title }) });
  const shot = (locator: ReturnType<Page['locator']>, name: string) =>
    locator.screenshot({ path: join(ARTIFACTS_DIR, `browser-${name}.png`) });

  beforeAll(async () => {
    standin = await startStandin();
    figures = await geographyFigures(standin);
    site = await serveExport(3100);
    browser = await launchChromium();
    page = await (await browser.newContext({ viewport: { width: 1700, height: 900 } })).newPage();
    await signInInBrowser(page, site.url, standin, email, true);
    await page.getByText('Connect Integration').waitFor();
    const token = await page.evaluate(
      () => JSON.parse(localStorage.getItem('central_auth_session')!).access_token as string,
    );
    const rest = accountRest(standin);
    const { id } = await rest.get(token, '/auth/v1/user');
    await rest.post(token, '/rest/v1/integrations', {
      user_id: id,
      integration_type: 'api_key',
      integration_platform: 'kevra',
      api_key: 'stored-elsewhere',
      is_active: true,
    });
    await page.reload();
    await page.getByText('to add lenses').waitFor();
  }, 180_000);
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await standin?.stop();
  });

  it('adds the three lenses, whose headlines are what the services compute', async () => {
    for (const name of ['Revenue Per Country', 'Total Agency Commission Revenue', 'The Globe']) {
      await waitFor(addLens(name));
      await waitFor(`return !document.querySelector('[role="dialog"]')`);
    }
    const geo = await waitFor<{ headline: string; events: string }>(lensHeadline('Revenue Per Country'));
    expect({ headline: geo.headline, events: geo.events }).toEqual(figures.geo);
    const commission = await waitFor<{ headline: string; events: string; dataset: string }>(
      lensHeadline('Total Agency Commission Revenue'),
    );
    expect(commission).toEqual({
      headline: figures.commission.headline,
      events: figures.commission.events,
      dataset: `DATASET: ${figures.commission.months.join(', ')}`,
    });
    expect(await waitFor(worldArtistList)).toEqual(figures.world.artists);

    await shot(lens('Revenue Per Country'), 'geography-geo');
    await shot(lens('Total Agency Commission Revenue'), 'geography-commission');
    await expectAccessible(chromiumHost(page), 'browser-geography-lenses');
  }, 150_000);

  it('shows the card of the marker under the pointer', async () => {
    await lens('The Globe').scrollIntoViewIfNeeded();
    await settledGlobe((body) => run<number>(body));
    const box = await run<CanvasBox>(globeCanvasBox);
    const marker = hoverableMarker(figures.world.markers, box);
    expect(marker).not.toBeNull();
    await page.mouse.move(marker!.x, marker!.y);
    const card = await waitFor<string>(globeCardText, 20_000);
    expect(card).toContain([marker!.venue, marker!.city, marker!.country].filter(Boolean).join(', '));
    await shot(lens('The Globe'), 'geography-globe-card');
    await expectAccessible(chromiumHost(page), 'browser-geography-globe-card');
  }, 120_000);

  it('gives the world lens the whole row in the two-column grid as in the three-column one', async () => {
    const layout = () =>
      page.evaluate(() => {
        const world = [...document.querySelectorAll('.lens-container')].find((el) =>
          el.querySelector('[data-testid="world-artists"]'),
        )!;
        const grid = world.parentElement!;
        const style = getComputedStyle(grid);
        const inner = grid.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return {
          columns: style.gridTemplateColumns.split(' ').length,
          worldWidth: world.getBoundingClientRect().width,
          inner,
        };
      });
    const wide = await layout();
    expect(wide.columns).toBe(3);
    expect(wide.worldWidth).toBeCloseTo(wide.inner, 0);
    await page.setViewportSize({ width: 1200, height: 900 });
    await expect.poll(async () => (await layout()).columns).toBe(2);
    const narrow = await layout();
    expect(narrow.worldWidth).toBeCloseTo(narrow.inner, 0);
    await page.screenshot({ path: join(ARTIFACTS_DIR, 'browser-geography-two-columns.png'), fullPage: true });
  });
});
