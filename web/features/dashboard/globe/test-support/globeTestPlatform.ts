// A stand-in renderer for environments without WebGL: records what the
// engine asks of it and the scene of its last frame.
import { type Camera, type Scene, Texture } from 'three';
import { type GlobePlatform, type GlobeRenderer, sizedCanvas } from '../globePlatform';

export class RecordingRenderer implements GlobeRenderer {
  readonly canvasListeners: ReturnType<typeof trackListeners>;
  readonly sizes: [number, number][] = [];
  frames = 0;
  lastScene: Scene | null = null;
  lastCamera: Camera | null = null;
  disposed = false;
  contextLost = false;
  // The drawing size the canvas came with.
  readonly startSize: [number, number];

  constructor(readonly domElement: HTMLCanvasElement = document.createElement('canvas')) {
    this.canvasListeners = trackListeners(domElement);
    this.startSize = [domElement.width, domElement.height];
  }

  setPixelRatio(): void {}
  setSize(width: number, height: number): void {
    this.sizes.push([width, height]);
  }
  render(scene: Scene, camera: Camera): void {
    this.frames++;
    this.lastScene = scene;
    this.lastCamera = camera;
  }
  dispose(): void {
    this.disposed = true;
  }
  forceContextLoss(): void {
    this.contextLost = true;
  }
}

export function recordingPlatform() {
  const renderers: RecordingRenderer[] = [];
  const textureUrls: string[] = [];
  const textureLoads: (() => void)[] = [];
  const platform: GlobePlatform = {
    createRenderer: (width, height) => {
      const renderer = new RecordingRenderer(sizedCanvas(width, height));
      renderers.push(renderer);
      return renderer;
    },
    loadTexture: (url, onLoad) => {
      textureUrls.push(url);
      textureLoads.push(onLoad);
      return new Texture();
    },
  };
  // `textureLoads[i]()` reports the i-th texture as loaded.
  return { platform, renderers, textureUrls, textureLoads };
}

// ResizeObserver stand-in: jsdom has none. Tests call `trigger` to report a
// size change.
export class RecordingResizeObserver {
  static instances: RecordingResizeObserver[] = [];
  observed: Element[] = [];
  disconnected = false;

  constructor(private readonly callback: ResizeObserverCallback) {
    RecordingResizeObserver.instances.push(this);
  }
  observe(target: Element): void {
    this.observed.push(target);
  }
  unobserve(): void {}
  disconnect(): void {
    this.disconnected = true;
    this.observed = [];
  }
  trigger(): void {
    this.callback([], this as unknown as ResizeObserver);
  }
}

// IntersectionObserver stand-in: jsdom has none. Tests call `report` to
// move the observed element into or out of view.
export class RecordingIntersectionObserver {
  static instances: RecordingIntersectionObserver[] = [];
  observed: Element[] = [];
  disconnected = false;

  constructor(private readonly callback: IntersectionObserverCallback) {
    RecordingIntersectionObserver.instances.push(this);
  }
  observe(target: Element): void {
    this.observed.push(target);
  }
  unobserve(): void {}
  takeRecords(): IntersectionObserverEntry[] {
    return [];
  }
  disconnect(): void {
    this.disconnected = true;
    this.observed = [];
  }
  report(isIntersecting: boolean): void {
    const entries = this.observed.map((target) => ({ target, isIntersecting }) as IntersectionObserverEntry);
    this.callback(entries, this as unknown as IntersectionObserver);
  }
}

// Records listeners added to and removed from a target; `open` lists those
// still attached.
export function trackListeners(target: EventTarget) {
  const attached = new Map<string, number>();
  const ids = new WeakMap<object, number>();
  let nextId = 0;
  const keyOf = (type: string, listener: unknown, options?: boolean | EventListenerOptions) => {
    const fn = listener as object;
    if (!ids.has(fn)) ids.set(fn, nextId++);
    const capture = typeof options === 'boolean' ? options : Boolean(options?.capture);
    return `${type}#${ids.get(fn)}${capture ? ' (capture)' : ''}`;
  };
  const add = target.addEventListener.bind(target);
  const remove = target.removeEventListener.bind(target);
  target.addEventListener = (
    type: string,
    listener: EventListenerOrEventListenerObject | null,
    options?: boolean | AddEventListenerOptions,
  ) => {
    const key = keyOf(type, listener, options);
    attached.set(key, (attached.get(key) ?? 0) + 1);
    add(type, listener, options);
  };
  target.removeEventListener = (
    type: string,
    listener: EventListenerOrEventListenerObject | null,
    options?: boolean | EventListenerOptions,
  ) => {
    const key = keyOf(type, listener, options);
    if (attached.has(key)) attached.delete(key);
    remove(type, listener, options);
  };
  return {
    open: () => [...attached.keys()],
    restore: () => {
      target.addEventListener = add;
      target.removeEventListener = remove;
    },
  };
}
