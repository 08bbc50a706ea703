import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { accountRest } from '../support/account-rest';
import { expectAccessible, windowHost } from '../support/accessibility';
import { DesktopApp, page } from '../support/desktop-app';
import { geographyFigures, type GeographyFigures } from '../support/geography-figures';
import {
  addLens,
  globeCanvasBox,
  globeCardText,
  lensHeadline,
  removeLens,
  scrollLensIntoView,
  framesDrawn,
  settledGlobe,
  ASK_GLOBE_FRAME,
  WEBGL_PROBE,
  worldArtistList,
} from '../support/geography-page';
import { hoverableMarker, type CanvasBox } from '../support/globe-projection';
import { differingPixels } from '../support/screen-pixels';
import { startStandin, type Standin } from '../support/standin';

interface Probe {
  contexts: number;
  contextLost: boolean | null;
  draws: number;
  instanced: number[];
  distances: number[];
}
const readProbe = `
  const probe = window.__webglProbe;
  return { contexts: probe.contexts.length, contextLost: probe.contexts[0]?.isContextLost() ?? null,
    draws: probe.draws, instanced: probe.instanced.slice(-10), distances: probe.distances };`;

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

const waitForSettledGlobe = (app: DesktopApp) => settledGlobe((body) => app.run<number>(body));

// The three geography lenses in the desktop window against the stand-in's
// demo data, their figures checked against the same services run in the
// test process, and the globe drawn with real WebGL (Mesa's software
// renderer under Xvfb).
describe('the geography lenses in the desktop window', () => {
  let standin: Standin;
  let app: DesktopApp;
  let figures: GeographyFigures;
  const email = `geography.${Date.now()}@example.com`;

  // A scrolling area of the window can paint a second or more after the rest.
  const shot = async (name: string) => {
    await pause(2_500);
    await app.screenshot(name);
  };

  beforeAll(async () => {
    standin = await startStandin();
    figures = await geographyFigures(standin);
    app = await DesktopApp.start();
    await app.waitFor(page.hasText("What's your email?"));
    await app.waitFor(`return !document.querySelector('input[type=email]').disabled`);
    await app.run(page.fill('input[type=email]', email));
    await app.waitFor(page.clickButton('Continue'));
    await app.waitFor(
      `return !!document.querySelector('input[type=checkbox]') && !document.querySelector('input[type=checkbox]').disabled`,
    );
    await app.run(`document.querySelector('input[type=checkbox]').click(); return true;`);
    await app.waitFor(page.clickButton('Create account'));
    await app.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Code character 1'`);
    await app.run(page.fill('[aria-label="Code character 1"]', await standin.latestCode(email)));
    await app.waitFor(page.clickButton('Verify code'));
    await app.waitFor(page.hasText('Connect Integration'), 30_000);
    // The agency's KEVRA row, seeded with the user's own token.
    const token = await app.run<string>(`return JSON.parse(localStorage.getItem('central_auth_session')).access_token`);
    const rest = accountRest(standin);
    const { id } = await rest.get(token, '/auth/v1/user');
    await rest.post(token, '/rest/v1/integrations', {
      user_id: id,
      integration_type: 'api_key',
      integration_platform: 'kevra',
      api_key: 'stored-elsewhere',
      is_active: true,
    });
    await app.run(`location.reload(); return true;`);
    // The hint is drawn in capitals: look at the text itself.
    await app.waitFor(`return document.body.textContent.includes('to add lenses')`, 30_000);
    await app.run(WEBGL_PROBE);
  }, 180_000);
  afterAll(async () => {
    await app?.quit();
    await standin?.stop();
  });

  it('adds the three lenses, whose headlines are what the services compute', async () => {
    for (const name of ['Revenue Per Country', 'Total Agency Commission Revenue', 'The Globe']) {
      await app.waitFor(addLens(name));
      await app.waitFor(`return !document.querySelector('[role="dialog"]')`);
    }
    const geo = await app.waitFor<{ headline: string; events: string }>(lensHeadline('Revenue Per Country'), 30_000);
    expect({ headline: geo.headline, events: geo.events }).toEqual(figures.geo);
    const commission = await app.waitFor<{ headline: string; events: string; dataset: string }>(
      lensHeadline('Total Agency Commission Revenue'),
      30_000,
    );
    expect(commission).toEqual({
      headline: figures.commission.headline,
      events: figures.commission.events,
      dataset: `DATASET: ${figures.commission.months.join(', ')}`,
    });
    expect(await app.waitFor(worldArtistList, 30_000)).toEqual(figures.world.artists);

    await app.run(scrollLensIntoView('Revenue Per Country'));
    await shot('geography-geo-and-commission');
    await expectAccessible(windowHost(app), 'desktop-geography-lenses');
  }, 90_000);

  it('draws one instanced layer of grid dots and one per marker kind of the month', async () => {
    const expected = [8100, ...Object.values(figures.world.instancesByKind).filter((count) => count > 0)].sort(
      (a, b) => a - b,
    );
    expect(expected.length).toBeGreaterThan(2);
    await app.waitFor(`return window.__webglProbe.instanced.includes(8100)`, 30_000);
    const { instanced, contexts } = await app.run<Probe>(readProbe);
    expect(contexts).toBe(1);
    expect(instanced.slice(-expected.length).sort((a, b) => a - b)).toEqual(expected);
  });

  it('shows the card of the marker under the pointer', async () => {
    await app.run(scrollLensIntoView('The Globe'));
    const settled = await waitForSettledGlobe(app);
    const box = await app.run<CanvasBox>(globeCanvasBox);
    const marker = hoverableMarker(figures.world.markers, box);
    expect(marker).not.toBeNull();
    const { x, y } = app.windowGeometry();
    app.xdotool(['mousemove', String(Math.round(x + marker!.x)), String(Math.round(y + marker!.y))]);
    const card = await app.waitFor<string>(globeCardText, 10_000);
    const sameVenue = figures.world.markers.filter(
      (other) =>
        other.lat === marker!.lat &&
        other.lng === marker!.lng &&
        other.status.toLowerCase() === marker!.status.toLowerCase(),
    );
    expect(card).toContain([marker!.venue, marker!.city, marker!.country].filter(Boolean).join(', '));
    expect(sameVenue.some((event) => card.startsWith(event.artist) && card.includes(event.title))).toBe(true);
    // A page drawn without compositing (no GPU) gets no backdrop blur: the
    // card then carries a dense tint of its own over the globe.
    const { composited, background } = await app.run<{ composited: boolean; background: string }>(`
      const card = document.querySelector('[data-testid="globe-card"]');
      return { composited: matchMedia('(-webkit-transform-3d)').matches, background: getComputedStyle(card).backgroundColor };`);
    expect(background).toBe(composited ? 'rgba(255, 255, 255, 0.1)' : 'rgba(44, 44, 45, 0.94)');
    await shot('geography-globe-card');
    await expectAccessible(windowHost(app), 'desktop-geography-globe-card');
    app.xdotool(['mousemove', String(x + 5), String(y + 5)]);
    await app.waitFor(`return !document.querySelector('[data-testid="globe-card"]')`);
    // The card is HTML: showing and hiding it drew no WebGL frame.
    expect(await app.run<number>(framesDrawn)).toBe(settled);
  }, 60_000);

  it('glides between the zoom presets and disables each button at its end', async () => {
    const zoomIn = `document.querySelector('button[aria-label="Zoom in"]')`;
    const zoomOut = `document.querySelector('button[aria-label="Zoom out"]')`;
    expect(await app.run(`return ${zoomOut}.disabled`)).toBe(true);
    const before = (await app.run<Probe>(readProbe)).distances.length;
    await app.run(`${zoomIn}.click(); return true;`);
    await app.waitFor(`return Math.abs(window.__webglProbe.distances.at(-1) - 5.5) < 0.02`, 30_000);
    const glide = (await app.run<Probe>(readProbe)).distances.slice(before);
    // Several frames of easing, each closer, none past the preset.
    expect(glide.length).toBeGreaterThan(5);
    expect(glide.every((d, i) => i === 0 || d < glide[i - 1])).toBe(true);
    expect(Math.min(...glide)).toBeGreaterThan(5.48);
    expect(await app.run(`return ${zoomIn}.disabled || ${zoomOut}.disabled`)).toBe(false);

    await app.run(`${zoomIn}.click(); return true;`);
    expect(await app.run(`return ${zoomIn}.disabled`)).toBe(true);
    await app.waitFor(`return Math.abs(window.__webglProbe.distances.at(-1) - 4) < 0.02`, 30_000);
    await shot('geography-globe-closest');
  }, 90_000);

  it('draws nothing once the globe has settled, the same picture as a loop that draws every frame, and draws again for a drag', async () => {
    const { x, y } = app.windowGeometry();
    app.xdotool(['mousemove', String(x + 5), String(y + 5)]);
    await app.run(scrollLensIntoView('The Globe'));
    const settled = await waitForSettledGlobe(app);
    // Settled means for good: watch for three seconds.
    await pause(3_000);
    expect(await app.run<number>(framesDrawn)).toBe(settled);
    // Nor does anything else on the dashboard keep working: no animation runs.
    expect(
      await app.run(
        `return document.getAnimations().filter((a) => a.playState === 'running').map((a) => a.animationName ?? String(a))`,
      ),
    ).toEqual([]);
    const drawsBefore = (await app.run<Probe>(readProbe)).draws;
    await pause(1_000);
    expect((await app.run<Probe>(readProbe)).draws).toBe(drawsBefore);

    const box = await app.run<CanvasBox>(globeCanvasBox);
    const region = {
      x: Math.round(x + box.left),
      y: Math.round(y + box.top),
      width: Math.round(box.width),
      height: Math.round(box.height),
    };
    await pause(1_000);
    const still = app.screenshotRegion('globe-settled', region);
    // What the loop that drew every display frame showed: asked for a frame
    // on every display frame, the globe draws every frame.
    await app.run(`
      window.__everyFrame = true;
      const poke = () => {
        if (!window.__everyFrame) return;
        ${ASK_GLOBE_FRAME}
        requestAnimationFrame(poke);
      };
      requestAnimationFrame(poke);
      return true;`);
    await app.waitFor(
      `return Number(document.querySelector('[data-testid="globe-canvas"] canvas').dataset.framesDrawn) > ${settled + 5}`,
      30_000,
    );
    const moving = app.screenshotRegion('globe-every-frame', region);
    await app.run('window.__everyFrame = false; return true;');
    expect(differingPixels(still, moving)).toBeLessThan(region.width * region.height * 0.002);

    const afterLoop = await waitForSettledGlobe(app);
    const centre = { x: region.x + Math.round(region.width / 2), y: region.y + Math.round(region.height / 2) };
    app.xdotool(['mousemove', String(centre.x), String(centre.y), 'mousedown', '1']);
    for (let step = 1; step <= 6; step++) {
      app.xdotool(['mousemove', String(centre.x + step * 20), String(centre.y)]);
      await pause(100);
    }
    app.xdotool(['mouseup', '1', 'mousemove', String(x + 5), String(y + 5)]);
    const afterDrag = await waitForSettledGlobe(app);
    expect(afterDrag).toBeGreaterThan(afterLoop);
    await pause(2_000);
    expect(await app.run<number>(framesDrawn)).toBe(afterDrag);
  }, 120_000);

  it('releases the renderer when the lens is removed', async () => {
    await app.run(removeLens('The Globe'));
    await app.waitFor(`return !document.querySelector('[data-testid="globe-canvas"]')`);
    const after = await app.run<Probe>(readProbe);
    expect(after.contextLost).toBe(true);
    await pause(600);
    expect((await app.run<Probe>(readProbe)).draws).toBe(after.draws);
    expect(await app.run(`return document.querySelectorAll('canvas').length`)).toBe(0);
  });
});
