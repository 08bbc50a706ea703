// Page side of the globe window test: the real engine and WebGL renderer,
// bundled by the test and run in the desktop window; not part of the export.
import { type Camera, type Scene, Vector3, type WebGLRenderer } from 'three';
import { GlobeEngine } from '../../web/features/dashboard/globe/GlobeEngine';
import { webGlPlatform } from '../../web/features/dashboard/globe/globePlatform';
import type { GlobeCardRecord, GlobeMarker } from '../../web/features/dashboard/globe/globeTypes';
import { latLngToVector3 } from '../../web/features/dashboard/globe/latLngToVector3';

interface Probe {
  points: [number, number][];
  resolve: (pixels: number[][]) => void;
}

const state = {
  renders: 0,
  distance: 0,
  texturesLoaded: 0,
  hovered: [] as (string | null)[],
  bitmapsClosed: 0,
};

// Counts decoded images handed back once the GL has its copy.
const close = ImageBitmap.prototype.close;
ImageBitmap.prototype.close = function (this: ImageBitmap) {
  state.bitmapsClosed++;
  close.call(this);
};
let engine: GlobeEngine | null = null;
let box: HTMLDivElement | null = null;
let gl: WebGLRenderingContext | WebGL2RenderingContext | null = null;
let camera: Camera | null = null;
let probe: Probe | null = null;

function readPixels(points: [number, number][], height: number): number[][] {
  return points.map(([x, y]) => {
    const pixel = new Uint8Array(4);
    // Drawing-buffer rows count from the bottom.
    gl!.readPixels(Math.round(x), Math.round(height - y), 1, 1, gl!.RGBA, gl!.UNSIGNED_BYTE, pixel);
    return [...pixel];
  });
}

export function mount(width: number, markers: GlobeMarker[], records: GlobeCardRecord[]) {
  box = document.createElement('div');
  box.style.cssText = `position:fixed;left:40px;top:60px;width:${width}px;z-index:2147483647;background:#18181b`;
  document.body.append(box);
  engine = new GlobeEngine(
    box,
    { onHoverChange: (record) => state.hovered.push(record ? record.title : null) },
    {
      createRenderer(width, height) {
        const renderer = webGlPlatform.createRenderer(width, height) as WebGLRenderer;
        gl = renderer.getContext();
        const render = renderer.render.bind(renderer);
        renderer.render = (scene: Scene, view: Camera) => {
          render(scene, view);
          state.renders++;
          camera = view;
          state.distance = view.position.length();
          if (probe) {
            // Read while this frame's drawing buffer is still there.
            probe.resolve(readPixels(probe.points, renderer.domElement.height));
            probe = null;
          }
        };
        return renderer;
      },
      // The product's own loader; counted on the way.
      loadTexture: (url, onLoad) =>
        webGlPlatform.loadTexture(url, () => {
          state.texturesLoaded++;
          onLoad();
        }),
    },
  );
  engine.setData(markers, records);
  return true;
}

export const status = () => ({
  ...state,
  canvases: box?.querySelectorAll('canvas').length ?? 0,
  contextLost: gl?.isContextLost() ?? null,
});

// Where a marker at (lat, lng) appears, in canvas and in page pixels.
export function markerPoint(lat: number, lng: number) {
  const { x, y, z } = latLngToVector3(lat, lng, 3.213);
  const ndc = new Vector3(x, y, z).project(camera!);
  const canvas = box!.querySelector('canvas')!;
  const canvasX = ((ndc.x + 1) / 2) * canvas.clientWidth;
  const canvasY = ((1 - ndc.y) / 2) * canvas.clientHeight;
  const bounds = canvas.getBoundingClientRect();
  return { canvasX, canvasY, pageX: bounds.left + canvasX, pageY: bounds.top + canvasY };
}

// Read from the next frame drawn. The globe draws only when its picture may
// change, or when it can be seen again: the page reported hidden and shown
// again asks for one frame of the same picture.
export function pixelsAt(points: [number, number][]): Promise<number[][]> {
  const pixels = new Promise<number[][]>((resolve) => (probe = { points, resolve }));
  Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
  delete (document as { visibilityState?: unknown }).visibilityState;
  document.dispatchEvent(new Event('visibilitychange'));
  return pixels;
}

export const zoomIn = () => engine!.zoomIn();
export const zoomOut = () => engine!.zoomOut();

export function takeDown() {
  engine!.dispose();
  return true;
}
