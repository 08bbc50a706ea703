import { join, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';

// The globe engine with real WebGL (Mesa's software renderer under Xvfb) in
// the desktop window, its textures served from the embedded asset table.
const webDir = resolve(__dirname, '../../web');

async function pageBundle(): Promise<string> {
  const result = (await build({
    configFile: false,
    logLevel: 'silent',
    resolve: { alias: { '@': webDir } },
    build: {
      write: false,
      minify: true,
      lib: {
        entry: join(__dirname, 'globe-engine.page.ts'),
        formats: ['iife'],
        name: 'GlobeTest',
        fileName: 'globe-test',
      },
    },
  })) as { output: { code: string }[] }[];
  return result[0].output[0].code;
}

const card = (title: string, status: string) => ({
  artist: 'Nova Trio',
  status,
  title,
  formattedDate: 'Mar 15, 2025',
  formattedRevenue: '€1,000',
});

// Facing the camera at the start: longitude -90. The confirmed marker at
// (0, 90) is on the far side, straight behind the option marker at (0, -90).
const MARKERS = [
  { lat: 0, lng: 90, status: 'Confirmed' },
  { lat: 0, lng: -90, status: 'Option' },
  { lat: 25, lng: -90, status: 'confirmed' },
  { lat: -25, lng: -90, status: 'Interest' },
  { lat: 0, lng: -65, status: 'declined' },
];
const RECORDS = [
  card('Behind the earth', 'Confirmed'),
  card('Front option', 'Option'),
  card('Front confirmed', 'confirmed'),
  card('Interest', 'Interest'),
  card('Declined', 'declined'),
];

type Point = { canvasX: number; canvasY: number; pageX: number; pageY: number };
type Status = {
  renders: number;
  distance: number;
  texturesLoaded: number;
  bitmapsClosed: number;
  hovered: (string | null)[];
  canvases: number;
  contextLost: boolean | null;
};

describe('the globe in the desktop window', () => {
  let app: DesktopApp;
  const status = () => app.run<Status>('return GlobeTest.status()');
  const point = (lat: number, lng: number) => app.run<Point>(`return GlobeTest.markerPoint(${lat}, ${lng})`);
  // Moves the real pointer there and waits until the engine reports `card`
  // (the title of the hovered marker's record, or null for none).
  const expectHoverAt = async ({ pageX, pageY }: Point, card: string | null) => {
    const { x, y } = app.windowGeometry();
    app.xdotool(['mousemove', String(Math.round(x + pageX)), String(Math.round(y + pageY))]);
    await expect.poll(async () => (await status()).hovered.at(-1), { timeout: 5_000 }).toBe(card);
  };

  beforeAll(async () => {
    const code = await pageBundle();
    app = await DesktopApp.start();
    await app.waitFor(`return document.readyState === 'complete' && !!window.next`);
    await app.run(`(0, eval)(${JSON.stringify(code)}); return true;`);
  }, 120_000);
  afterAll(async () => {
    await app?.quit();
  });

  it('serves both generated textures from the asset table as 4096 x 2048 JPEGs', async () => {
    const files = await app.run<{ type: string | null; width: number; height: number }[]>(`
      return Promise.all(['/earth-dark-grey.jpg', '/earth-normal.jpg'].map(async (path) => {
        const response = await fetch(path);
        const image = await createImageBitmap(await response.blob());
        return { type: response.headers.get('content-type'), width: image.width, height: image.height };
      }));`);
    expect(files).toEqual([
      { type: 'image/jpeg', width: 4096, height: 2048 },
      { type: 'image/jpeg', width: 4096, height: 2048 },
    ]);
  });

  it('draws the textured earth and the markers in their colours', async () => {
    await app.run(`return GlobeTest.mount(800, ${JSON.stringify(MARKERS)}, ${JSON.stringify(RECORDS)})`);
    await app.waitFor(`const s = GlobeTest.status(); return s.texturesLoaded === 2 && s.renders > 0`, 60_000);
    const loaded = await status();
    expect(loaded.texturesLoaded).toBe(2);

    const option = await point(0, -90);
    const confirmed = await point(25, -90);
    const interest = await point(-25, -90);
    // Off the grid's 2 x 4 degree lattice, near the middle of the disc.
    const earth = await point(11, -102);
    // Kansas and the Pacific at the same longitude, mirror images across the
    // equator: land is drawn lighter than sea only if the map is upright.
    const land = await point(39, -98);
    const sea = await point(-39, -98);
    const [optionPixel, confirmedPixel, interestPixel, earthPixel, cornerPixel, landPixel, seaPixel] = await app.run<
      number[][]
    >(
      `return GlobeTest.pixelsAt(${JSON.stringify([
        [option.canvasX, option.canvasY],
        [confirmed.canvasX, confirmed.canvasY],
        [interest.canvasX, interest.canvasY],
        [earth.canvasX, earth.canvasY],
        [3, 3],
        [land.canvasX, land.canvasY],
        [sea.canvasX, sea.canvasY],
      ])})`,
    );
    const brightness = (pixel: number[]) => pixel[0] + pixel[1] + pixel[2];
    expect(brightness(landPixel)).toBeGreaterThan(brightness(seaPixel) + 30);
    // Both decoded images were handed back once uploaded.
    expect((await status()).bitmapsClosed).toBe(2);
    const near = (pixel: number[], rgb: number[]) => rgb.every((value, i) => Math.abs(pixel[i] - value) <= 12);
    expect(near(optionPixel, [0xf9, 0x73, 0x16])).toBe(true);
    expect(near(confirmedPixel, [0x01, 0xd4, 0x60])).toBe(true);
    expect(near(interestPixel, [0x3b, 0x82, 0xf6])).toBe(true);
    expect(earthPixel[3]).toBe(255); // the earth is opaque
    expect(cornerPixel[3]).toBe(0); // around it the canvas stays transparent
    await app.screenshot('globe-engine');
  });

  it('shows the card of the marker under the pointer, never of one the earth hides', async () => {
    await expectHoverAt(await point(25, -90), 'Front confirmed');
    // The far-side confirmed marker lies on this ray too, behind the earth.
    await expectHoverAt(await point(0, -90), 'Front option');
    await expectHoverAt({ canvasX: 0, canvasY: 0, pageX: 45, pageY: 65 }, null);
  });

  it('glides to the closest preset over many frames', async () => {
    await app.run('GlobeTest.zoomIn(); GlobeTest.zoomIn(); return true');
    const distances: number[] = [];
    const deadline = Date.now() + 45_000; // about 70 frames of software rendering
    while (Date.now() < deadline) {
      const { distance } = await status();
      if (distances.at(-1) !== distance) distances.push(distance);
      if (Math.abs(distance - 4) < 0.02) break;
      await new Promise((r) => setTimeout(r, 20));
    }
    expect(distances.at(-1)).toBeCloseTo(4, 1);
    expect(distances.length).toBeGreaterThan(5); // several frames, not a jump
    expect(distances.every((d, i) => i === 0 || d < distances[i - 1])).toBe(true);
    await app.screenshot('globe-engine-closest');
  });

  it('releases the WebGL context, the canvas and the frame loop when taken down', async () => {
    await app.run('return GlobeTest.takeDown()');
    const after = await status();
    expect(after.contextLost).toBe(true);
    expect(after.canvases).toBe(0);
    // Nothing may draw afterwards: watch for half a second.
    await new Promise((r) => setTimeout(r, 500));
    expect((await status()).renders).toBe(after.renders);
  });
});
