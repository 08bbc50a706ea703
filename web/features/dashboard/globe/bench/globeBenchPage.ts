// Page side of the globe benchmark: bundled on its own and run in the
// desktop window by globe-bench.mjs; never part of the product's export.
import { type Camera, type Scene, TextureLoader, WebGLRenderer, Scene as EmptyScene, PerspectiveCamera } from 'three';
import { GlobeEngine } from '../GlobeEngine';
import { type GlobePlatform, webGlPlatform } from '../globePlatform';
import type { GlobeCardRecord, GlobeMarker } from '../globeTypes';

const STATUSES = ['Confirmed', 'Option', 'Interest', 'Cancelled', 'declined'];

function markers(count: number): { locations: GlobeMarker[]; records: GlobeCardRecord[] } {
  let seed = 1;
  const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
  const locations: GlobeMarker[] = [];
  const records: GlobeCardRecord[] = [];
  for (let i = 0; i < count; i++) {
    const status = STATUSES[i % STATUSES.length];
    locations.push({ lat: random() * 140 - 60, lng: random() * 360 - 180, status });
    records.push({
      artist: `Artist ${i % 40}`,
      status,
      title: `Show ${i}`,
      formattedDate: 'Mar 15, 2025',
      formattedRevenue: '€1,000',
    });
  }
  return { locations, records };
}

const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

function container(width: number): HTMLDivElement {
  const box = document.createElement('div');
  box.style.cssText = `position:fixed;left:0;top:0;width:${width}px;z-index:99999;background:#18181b`;
  document.body.append(box);
  return box;
}

// Forces the renderer's queued work to finish.
function sync(renderer: WebGLRenderer): void {
  const gl = renderer.getContext();
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
}

interface Timed {
  renderer: WebGLRenderer | null;
  renderMs: number[];
  syncEach: boolean;
}

// The real WebGL renderer with its render calls timed (and, when asked,
// each followed by a read-back so the time covers the drawing itself).
function timedPlatform(timed: Timed, onTexture: () => void): GlobePlatform {
  return {
    createRenderer(width, height) {
      const renderer = webGlPlatform.createRenderer(width, height) as WebGLRenderer;
      timed.renderer = renderer;
      const render = renderer.render.bind(renderer);
      renderer.render = (scene: Scene, camera: Camera) => {
        const start = performance.now();
        render(scene, camera);
        if (timed.syncEach) sync(renderer);
        timed.renderMs.push(performance.now() - start);
      };
      return renderer;
    },
    loadTexture: (url, onLoad) =>
      new TextureLoader().load(
        url,
        () => {
          onLoad();
          onTexture();
        },
        undefined,
        onTexture,
      ),
  };
}

// The globe draws only when its picture may change: a pointer move over an
// empty corner of the canvas each display frame keeps it drawing, as a drag
// does. Answers the function that stops it.
function drawEveryFrame(box: HTMLElement): () => void {
  const canvas = box.querySelector('canvas')!;
  let on = true;
  const poke = () => {
    if (!on) return;
    const bounds = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: bounds.left + 1, clientY: bounds.top + 1 }));
    requestAnimationFrame(poke);
  };
  requestAnimationFrame(poke);
  return () => (on = false);
}

async function frameIntervals(count: number): Promise<number[]> {
  const stamps: number[] = [];
  for (let i = 0; i <= count; i++) stamps.push(await nextFrame());
  return stamps.slice(1).map((stamp, i) => stamp - stamps[i]);
}

const mean = (values: number[]) => values.reduce((a, b) => a + b, 0) / Math.max(values.length, 1);
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

export async function globe(markerCount: number, width: number, frames: number) {
  const box = container(width);
  const timed: Timed = { renderer: null, renderMs: [], syncEach: false };
  let texturesLeft = 2;
  let texturesDone!: () => void;
  const textures = new Promise<void>((resolve) => (texturesDone = resolve));
  const { locations, records } = markers(markerCount);

  const start = performance.now();
  const engine = new GlobeEngine(
    box,
    {},
    timedPlatform(timed, () => --texturesLeft === 0 && texturesDone()),
  );
  engine.setData(locations, records);
  const builtMs = performance.now() - start;
  await textures;
  const texturesLoadedMs = performance.now() - start;
  // The first frame after loading uploads (and decodes) both textures.
  const rendersBefore = timed.renderMs.length;
  while (timed.renderMs.length === rendersBefore) await nextFrame();
  sync(timed.renderer!);
  const firstTexturedFrameMs = performance.now() - start;
  const uploadFrameMs = timed.renderMs[rendersBefore];

  const stopDrawing = drawEveryFrame(box);
  await frameIntervals(10);
  const steadyIntervals = await frameIntervals(frames);
  timed.renderMs.length = 0;
  timed.syncEach = true;
  await frameIntervals(Math.min(frames, 60));
  const steadyDrawMs = [...timed.renderMs];
  timed.syncEach = false;
  stopDrawing();
  engine.zoomIn();
  engine.zoomIn();
  const glideIntervals = await frameIntervals(60);
  engine.dispose();
  box.remove();
  return {
    markerCount,
    canvas: `${width} x ${Math.round((width * 9) / 16)}`,
    builtMs,
    texturesLoadedMs,
    uploadFrameMs,
    firstTexturedFrameMs,
    frameIntervalMeanMs: mean(steadyIntervals),
    frameIntervalMedianMs: median(steadyIntervals),
    drawWithReadbackMedianMs: median(steadyDrawMs),
    glideFrameIntervalMeanMs: mean(glideIntervals),
  };
}

// The peer: the same renderer, canvas size and loop drawing an empty scene.
export async function emptyScene(width: number, frames: number) {
  const box = container(width);
  const height = Math.round((width * 9) / 16);
  const start = performance.now();
  const renderer = webGlPlatform.createRenderer(width, height) as WebGLRenderer;
  renderer.setPixelRatio(1);
  renderer.setSize(width, height);
  box.append(renderer.domElement);
  const scene = new EmptyScene();
  const camera = new PerspectiveCamera(75, width / height, 0.1, 1000);
  renderer.render(scene, camera);
  sync(renderer);
  const firstFrameMs = performance.now() - start;
  let syncEach = false;
  const drawMs: number[] = [];
  let frame = 0;
  const loop = () => {
    frame = requestAnimationFrame(loop);
    const t = performance.now();
    renderer.render(scene, camera);
    if (syncEach) {
      sync(renderer);
      drawMs.push(performance.now() - t);
    }
  };
  frame = requestAnimationFrame(loop);
  await frameIntervals(10);
  const intervals = await frameIntervals(frames);
  syncEach = true;
  await frameIntervals(Math.min(frames, 60));
  cancelAnimationFrame(frame);
  renderer.dispose();
  renderer.forceContextLoss();
  box.remove();
  return {
    firstFrameMs,
    frameIntervalMeanMs: mean(intervals),
    frameIntervalMedianMs: median(intervals),
    drawWithReadbackMedianMs: median(drawMs),
  };
}
