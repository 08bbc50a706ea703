import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { page } from './desktop-app';
import { geographyFigures, type GeographyFigures } from './geography-figures';
import {
  addLens,
  ASK_GLOBE_FRAME,
  framesDrawn,
  globeCanvasBox,
  globeCardText,
  lensHeadline,
  removeLens,
  scrollLensIntoView,
  settledGlobe,
  WEBGL_PROBE,
  worldArtistList,
} from './geography-page';
import { hoverableMarker, type CanvasBox } from './globe-projection';
import type { PageDriver } from './page-driver';
import { differingPixels } from './screen-pixels';
import { addKevraRow, signIn } from './sign-in';
import { startStandin, type Standin } from './standin';

// The three geography lenses against the stand-in's demo data, written once
// for the desktop window and for Chromium (WebGL through Mesa's or
// Chromium's software renderer), their figures checked against the same
// services run in the test process. What WebGL is asked to draw is watched
// in the window.

interface Probe {
  contexts: number;
  contextLost: boolean | null;
  draws: number;
  instanced: number[];
  distances: number[];
}
const READ_PROBE = `
  const probe = window.__webglProbe;
  return { contexts: probe.contexts.length, contextLost: probe.contexts[0]?.isContextLost() ?? null,
    draws: probe.draws, instanced: probe.instanced.slice(-10), distances: probe.distances };`;
const LOAD_TIMEOUT_MS = 30_000;
const WIDE = { width: 1700, height: 900 };

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

// How the world lens sits in the lens grid.
const WORLD_LAYOUT = `
  const world = [...document.querySelectorAll('.lens-container')].find((el) => el.querySelector('[data-testid="world-artists"]'));
  const grid = world.parentElement;
  const style = getComputedStyle(grid);
  return {
    columns: style.gridTemplateColumns.split(' ').length,
    worldWidth: world.getBoundingClientRect().width,
    inner: grid.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
  };`;

export function geographyScenario(name: string, openDriver: () => Promise<PageDriver>) {
  describe(name, () => {
    let standin: Standin;
    let driver: PageDriver;
    let figures: GeographyFigures;
    const email = `geography.${process.pid}.${Date.now()}@example.com`;

    const probe = () => driver.run<Probe>(READ_PROBE);
    const waitForSettledGlobe = () => settledGlobe((body) => driver.run<number>(body));
    const pointerAway = () => driver.pointAt(5, 5);

    beforeAll(async () => {
      standin = await startStandin();
      figures = await geographyFigures(standin);
      driver = await openDriver();
      await driver.resize(WIDE.width, WIDE.height);
      await signIn(driver, standin, email, { newUser: true });
      await driver.waitFor(page.hasText('Connect Integration'), LOAD_TIMEOUT_MS);
      // The agency's KEVRA row, made with the user's own token.
      await addKevraRow(driver, standin);
      await driver.run(`setTimeout(() => location.reload(), 0); return true;`);
      // The hint is drawn in capitals: look at the text itself.
      await driver.waitFor(`return document.body.textContent.includes('to add lenses')`, LOAD_TIMEOUT_MS);
      await driver.run(WEBGL_PROBE);
    }, 180_000);
    afterAll(async () => {
      await driver?.close();
      await standin?.stop();
    });

    it('adds the three lenses, whose headlines are what the services compute', async () => {
      for (const name of ['Revenue Per Country', 'Total Agency Commission Revenue', 'The Globe']) {
        await driver.waitFor(addLens(name));
        await driver.waitFor(`return !document.querySelector('[role="dialog"]')`);
      }
      const geo = await driver.waitFor<{ headline: string; events: string }>(
        lensHeadline('Revenue Per Country'),
        LOAD_TIMEOUT_MS,
      );
      expect({ headline: geo.headline, events: geo.events }).toEqual(figures.geo);
      const commission = await driver.waitFor<{ headline: string; events: string; dataset: string }>(
        lensHeadline('Total Agency Commission Revenue'),
        LOAD_TIMEOUT_MS,
      );
      expect(commission).toEqual({
        headline: figures.commission.headline,
        events: figures.commission.events,
        dataset: `DATASET: ${figures.commission.months.join(', ')}`,
      });
      expect(await driver.waitFor(worldArtistList, LOAD_TIMEOUT_MS)).toEqual(figures.world.artists);

      await driver.run(scrollLensIntoView('Revenue Per Country'));
      await driver.screenshot('geography-geo-and-commission');
      await driver.expectAccessible('geography-lenses');
    }, 150_000);

    it('draws one instanced layer of grid dots and one per marker kind of the month', async (context) => {
      if (!driver.isDesktop) return context.skip();
      const expected = [8100, ...Object.values(figures.world.instancesByKind).filter((count) => count > 0)].sort(
        (a, b) => a - b,
      );
      expect(expected.length).toBeGreaterThan(2);
      await driver.waitFor(`return window.__webglProbe.instanced.includes(8100)`, LOAD_TIMEOUT_MS);
      const { instanced, contexts } = await probe();
      expect(contexts).toBe(1);
      expect(instanced.slice(-expected.length).sort((a, b) => a - b)).toEqual(expected);
    });

    it('shows the card of the marker under the pointer, and draws no frame for it', async () => {
      await driver.run(scrollLensIntoView('The Globe'));
      const settled = await waitForSettledGlobe();
      const box = await driver.run<CanvasBox>(globeCanvasBox);
      const marker = hoverableMarker(figures.world.markers, box);
      expect(marker).not.toBeNull();
      await driver.pointAt(marker!.x, marker!.y);
      const card = await driver.waitFor<string>(globeCardText, 20_000);
      const sameVenue = figures.world.markers.filter(
        (other) =>
          other.lat === marker!.lat &&
          other.lng === marker!.lng &&
          other.status.toLowerCase() === marker!.status.toLowerCase(),
      );
      expect(card).toContain([marker!.venue, marker!.city, marker!.country].filter(Boolean).join(', '));
      expect(sameVenue.some((event) => card.startsWith(event.artist) && card.includes(event.title))).toBe(true);
      if (driver.isDesktop) {
        // A page WebKit draws without compositing (no GPU) gets no backdrop
        // blur: the card then carries a dense tint of its own over the globe.
        const { composited, background } = await driver.run<{ composited: boolean; background: string }>(`
          const card = document.querySelector('[data-testid="globe-card"]');
          return { composited: matchMedia('(-webkit-transform-3d)').matches, background: getComputedStyle(card).backgroundColor };`);
        expect(background).toBe(composited ? 'rgba(255, 255, 255, 0.1)' : 'rgba(44, 44, 45, 0.94)');
      }
      await driver.screenshot('geography-globe-card');
      await driver.expectAccessible('geography-globe-card');
      await pointerAway();
      await driver.waitFor(`return !document.querySelector('[data-testid="globe-card"]')`);
      // The card is HTML: showing and hiding it drew no WebGL frame.
      expect(await driver.run<number>(framesDrawn)).toBe(settled);
    }, 120_000);

    it('glides between the zoom presets and disables each button at its end', async (context) => {
      if (!driver.isDesktop) return context.skip();
      const zoomIn = `document.querySelector('button[aria-label="Zoom in"]')`;
      const zoomOut = `document.querySelector('button[aria-label="Zoom out"]')`;
      expect(await driver.run(`return ${zoomOut}.disabled`)).toBe(true);
      const before = (await probe()).distances.length;
      await driver.run(`${zoomIn}.click(); return true;`);
      await driver.waitFor(`return Math.abs(window.__webglProbe.distances.at(-1) - 5.5) < 0.02`, LOAD_TIMEOUT_MS);
      const glide = (await probe()).distances.slice(before);
      // Several frames of easing, each closer, none past the preset.
      expect(glide.length).toBeGreaterThan(5);
      expect(glide.every((d, i) => i === 0 || d < glide[i - 1])).toBe(true);
      expect(Math.min(...glide)).toBeGreaterThan(5.48);
      expect(await driver.run(`return ${zoomIn}.disabled || ${zoomOut}.disabled`)).toBe(false);

      await driver.run(`${zoomIn}.click(); return true;`);
      expect(await driver.run(`return ${zoomIn}.disabled`)).toBe(true);
      await driver.waitFor(`return Math.abs(window.__webglProbe.distances.at(-1) - 4) < 0.02`, LOAD_TIMEOUT_MS);
      await driver.screenshot('geography-globe-closest');
    }, 90_000);

    it('draws nothing once the globe has settled, the same picture as a loop that draws every frame, and draws again for a drag', async (context) => {
      const app = driver.app;
      if (!app) return context.skip();
      const { x, y } = app.windowGeometry();
      await pointerAway();
      await driver.run(scrollLensIntoView('The Globe'));
      const settled = await waitForSettledGlobe();
      // Settled means for good: watch for three seconds.
      await pause(3_000);
      expect(await driver.run<number>(framesDrawn)).toBe(settled);
      // Nor does anything else on the dashboard keep working: no animation runs.
      expect(
        await driver.run(
          `return document.getAnimations().filter((a) => a.playState === 'running').map((a) => a.animationName ?? String(a))`,
        ),
      ).toEqual([]);
      const drawsBefore = (await probe()).draws;
      await pause(1_000);
      expect((await probe()).draws).toBe(drawsBefore);

      const box = await driver.run<CanvasBox>(globeCanvasBox);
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
      await driver.run(`
        window.__everyFrame = true;
        const poke = () => {
          if (!window.__everyFrame) return;
          ${ASK_GLOBE_FRAME}
          requestAnimationFrame(poke);
        };
        requestAnimationFrame(poke);
        return true;`);
      await driver.waitFor(
        `return Number(document.querySelector('[data-testid="globe-canvas"] canvas').dataset.framesDrawn) > ${settled + 5}`,
        LOAD_TIMEOUT_MS,
      );
      const moving = app.screenshotRegion('globe-every-frame', region);
      await driver.run('window.__everyFrame = false; return true;');
      expect(differingPixels(still, moving)).toBeLessThan(region.width * region.height * 0.002);

      const afterLoop = await waitForSettledGlobe();
      const centre = { x: region.x + Math.round(region.width / 2), y: region.y + Math.round(region.height / 2) };
      app.xdotool(['mousemove', String(centre.x), String(centre.y), 'mousedown', '1']);
      for (let step = 1; step <= 6; step++) {
        app.xdotool(['mousemove', String(centre.x + step * 20), String(centre.y)]);
        await pause(100);
      }
      app.xdotool(['mouseup', '1', 'mousemove', String(x + 5), String(y + 5)]);
      const afterDrag = await waitForSettledGlobe();
      expect(afterDrag).toBeGreaterThan(afterLoop);
      await pause(2_000);
      expect(await driver.run<number>(framesDrawn)).toBe(afterDrag);
    }, 120_000);

    it('gives the world lens the whole row in the two-column grid as in the three-column one', async () => {
      const layout = () => driver.run<{ columns: number; worldWidth: number; inner: number }>(WORLD_LAYOUT);
      const wide = await layout();
      expect(wide.columns).toBe(3);
      expect(wide.worldWidth).toBeCloseTo(wide.inner, 0);
      await driver.resize(1200, WIDE.height);
      await expect.poll(async () => (await layout()).columns).toBe(2);
      const narrow = await layout();
      expect(narrow.worldWidth).toBeCloseTo(narrow.inner, 0);
      await driver.screenshot('geography-two-columns');
      await driver.resize(WIDE.width, WIDE.height);
    });

    it('releases the renderer when the lens is removed', async (context) => {
      if (!driver.isDesktop) return context.skip();
      await driver.run(removeLens('The Globe'));
      await driver.waitFor(`return !document.querySelector('[data-testid="globe-canvas"]')`);
      const after = await probe();
      expect(after.contextLost).toBe(true);
      await pause(600);
      expect((await probe()).draws).toBe(after.draws);
      // The title bar's icon is drawn into a canvas of its own.
      const canvases = `return [...document.querySelectorAll('canvas')].filter((c) => !c.closest('header')).length`;
      expect(await driver.run(canvases)).toBe(0);
    });
  });
}
