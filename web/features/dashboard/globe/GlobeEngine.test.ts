import { InstancedMesh, Mesh, type MeshStandardMaterial, type Object3D, type PerspectiveCamera, Vector3 } from 'three';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GlobeEngine } from './GlobeEngine';
import {
  RecordingIntersectionObserver,
  RecordingResizeObserver,
  recordingPlatform,
  trackListeners,
} from './test-support/globeTestPlatform';
import type { GlobeMarker, GlobeCardRecord } from './globeTypes';
import { latLngToVector3 } from './latLngToVector3';

type Card = GlobeCardRecord & { id: number };

const WIDTH = 1600;
const HEIGHT = 900;

function card(id: number, status: string): Card {
  return {
    id,
    status,
    artist: `Artist ${id}`,
    title: `Show ${id}`,
    formattedDate: 'Mar 15, 2025',
    formattedRevenue: '€1,000',
  };
}

const engines: GlobeEngine<Card>[] = [];

function mountEngine({ inView = true } = {}) {
  const container = document.createElement('div');
  Object.defineProperty(container, 'clientWidth', { value: WIDTH, configurable: true });
  Object.defineProperty(container, 'clientHeight', { value: HEIGHT, configurable: true });
  document.body.append(container);
  const { platform, renderers, textureUrls, textureLoads } = recordingPlatform();
  const zoomIndexes: number[] = [];
  const hovered: (Card | null)[] = [];
  const anchors: ({ x: number; y: number } | null)[] = [];
  const engine = new GlobeEngine<Card>(
    container,
    {
      onZoomIndexChange: (index) => zoomIndexes.push(index),
      onHoverChange: (record, anchor) => {
        hovered.push(record);
        anchors.push(anchor);
      },
    },
    platform,
  );
  engines.push(engine);
  // An intersection observer reports the container's state once it starts observing.
  if (inView) RecordingIntersectionObserver.instances.at(-1)!.report(true);
  const renderer = renderers[0];
  const canvas = renderer.domElement;
  canvas.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: WIDTH, height: HEIGHT });
  // The orbit controls turn by the drag's share of the canvas height.
  Object.defineProperty(canvas, 'clientWidth', { value: WIDTH });
  Object.defineProperty(canvas, 'clientHeight', { value: HEIGHT });
  const frames = (count = 1) => {
    for (let i = 0; i < count; i++) vi.advanceTimersToNextFrame();
  };
  const scene = () => {
    frames();
    return renderer.lastScene!;
  };
  const camera = () => renderer.lastCamera as PerspectiveCamera;
  // Moves the pointer over the canvas point where `world` appears.
  const pointAt = (world: Vector3) => {
    frames();
    const ndc = world.clone().project(camera());
    const init = { clientX: ((ndc.x + 1) / 2) * WIDTH, clientY: ((1 - ndc.y) / 2) * HEIGHT };
    canvas.dispatchEvent(new MouseEvent('pointermove', init));
  };
  const lastHovered = () => hovered.at(-1) ?? null;
  const lastAnchor = () => anchors.at(-1) ?? null;
  // Runs display frames until the engine stops asking for them; answers how
  // many it drew.
  const settle = () => {
    const before = renderer.frames;
    for (let i = 0; i < 1000 && vi.getTimerCount() > 0; i++) vi.advanceTimersToNextFrame();
    expect(vi.getTimerCount()).toBe(0);
    return renderer.frames - before;
  };
  return {
    container,
    engine,
    renderer,
    canvas,
    textureUrls,
    textureLoads,
    zoomIndexes,
    lastHovered,
    lastAnchor,
    frames,
    settle,
    scene,
    camera,
    pointAt,
  };
}

const meshes = (root: Object3D) => {
  const found: Mesh[] = [];
  root.traverse((node) => {
    if (node instanceof Mesh) found.push(node);
  });
  return found;
};
const instancedMeshes = (root: Object3D) => meshes(root).filter((mesh) => mesh instanceof InstancedMesh);
const markerPosition = (lat: number, lng: number) => {
  const { x, y, z } = latLngToVector3(lat, lng, 3.213);
  return new Vector3(x, y, z);
};

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
  RecordingResizeObserver.instances = [];
  RecordingIntersectionObserver.instances = [];
  vi.stubGlobal('ResizeObserver', RecordingResizeObserver);
  vi.stubGlobal('IntersectionObserver', RecordingIntersectionObserver);
});
afterEach(() => {
  engines.splice(0).forEach((engine) => engine.dispose());
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('GlobeEngine set-up and data', () => {
  it('draws the textured earth alone until there are markers, then five instanced layers for all dots', () => {
    const { engine, scene, textureUrls, canvas, container, renderer } = mountEngine();
    expect(container.contains(canvas)).toBe(true);
    expect(renderer.sizes[0]).toEqual([WIDTH, (WIDTH * 9) / 16]);
    expect(textureUrls).toEqual(['/earth-dark-grey.jpg', '/earth-normal.jpg']);

    engine.setData([], []);
    expect(meshes(scene()).map((mesh) => mesh.name)).toEqual(['earth']);

    const many: GlobeMarker[] = Array.from({ length: 2000 }, (_, i) => ({
      lat: (i % 170) - 85,
      lng: (i % 360) - 180,
      status: ['Confirmed', 'option', 'interest', 'declined', 'cancelled'][i % 5],
    }));
    engine.setData(many, []);
    const dots = instancedMeshes(scene());
    expect(dots).toHaveLength(5);
    expect(meshes(scene())).toHaveLength(6);
    expect(Object.fromEntries(dots.map((mesh) => [mesh.name, mesh.count]))).toEqual({
      grid: 8100,
      'markers-confirmed': 400,
      'markers-option': 400,
      'markers-interest': 400,
      'markers-other': 800,
    });
  });

  it('reads the colour map as sRGB and the normal map as linear data', () => {
    const { scene } = mountEngine();
    const earth = meshes(scene()).find((mesh) => mesh.name === 'earth')!;
    const material = earth.material as MeshStandardMaterial;
    expect(material.map?.colorSpace).toBe('srgb');
    expect(material.normalMap?.colorSpace).toBe('');
  });

  it('replaces and releases the dot layers when the markers change, and keeps them for an equal list', () => {
    const { engine, scene } = mountEngine();
    engine.setData([{ lat: 1, lng: 2, status: 'option' }], []);
    const first = instancedMeshes(scene());
    const released: string[] = [];
    for (const mesh of first) mesh.addEventListener('dispose', () => released.push(mesh.name));

    engine.setData([{ lat: 1, lng: 2, status: 'option' }], [card(1, 'option')]);
    expect(instancedMeshes(scene())).toEqual(first);

    engine.setData([{ lat: 1, lng: 2, status: 'confirmed' }], []);
    expect(released).toHaveLength(5);
    expect(instancedMeshes(scene()).find((mesh) => mesh.name === 'markers-confirmed')?.count).toBe(1);

    engine.setData([], []);
    expect(instancedMeshes(scene())).toHaveLength(0);
  });
});

describe('GlobeEngine zoom and resize', () => {
  it('glides between the presets and shrinks the dots as the camera comes closer', () => {
    const { engine, zoomIndexes, frames, camera, scene } = mountEngine();
    engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
    engine.zoomOut();
    engine.zoomIn();
    engine.zoomIn();
    engine.zoomIn();
    expect(zoomIndexes).toEqual([1, 2]);

    const distances: number[] = [];
    for (let i = 0; i < 120; i++) {
      frames();
      distances.push(camera().position.length());
    }
    expect(distances[0]).toBeCloseTo(7 + (4 - 7) * 0.08, 5);
    expect(distances.every((d, i) => i === 0 || d <= distances[i - 1])).toBe(true);
    expect(distances.at(-1)).toBeCloseTo(4, 1);

    const ratio = camera().position.length() / 7;
    const radiusOf = (name: string) => {
      const mesh = instancedMeshes(scene()).find((m) => m.name === name)!;
      mesh.geometry.computeBoundingSphere();
      return mesh.geometry.boundingSphere!.radius;
    };
    expect(radiusOf('grid')).toBeCloseTo(0.008 * ratio ** 2, 4);
    expect(radiusOf('markers-confirmed')).toBeCloseTo(0.008 * ratio ** 3, 4);

    engine.zoomOut();
    engine.zoomOut();
    expect(zoomIndexes).toEqual([1, 2, 1, 0]);
    frames(150);
    expect(camera().position.length()).toBeCloseTo(7, 1);
  });

  it('makes its drawing buffer at the size the container will report, once', () => {
    const { renderer, settle } = mountEngine();
    expect(renderer.startSize).toEqual([WIDTH, HEIGHT]);
    settle();
    // The observer's first report is the size the globe started with.
    RecordingResizeObserver.instances[0].trigger();
    expect(settle()).toBe(0);
    expect(renderer.sizes).toEqual([[WIDTH, HEIGHT]]);
  });

  it.each([
    // 16:9 of 1095 px is 615.94 px, which the container rounds to 616.
    ['a width whose 16:9 height is not whole', 1095, 384, [1095, 616]],
    ['a container held taller by its least height', 600, 384, [600, 384]],
  ])('starts with %s at the size the container settles at', (_, width, leastHeight, expected) => {
    const container = document.createElement('div');
    Object.defineProperty(container, 'clientWidth', { value: width });
    Object.defineProperty(container, 'clientHeight', { value: leastHeight });
    const { platform, renderers } = recordingPlatform();
    engines.push(new GlobeEngine<Card>(container, {}, platform));
    expect(renderers[0].startSize).toEqual(expected);
  });

  it('takes the container size on resize and keeps the picture undistorted; ignores a collapsed container', () => {
    const { container, renderer, camera, frames } = mountEngine();
    const observer = RecordingResizeObserver.instances[0];
    expect(observer.observed).toEqual([container]);
    Object.defineProperty(container, 'clientWidth', { value: 800 });
    Object.defineProperty(container, 'clientHeight', { value: 600 });
    observer.trigger();
    frames();
    expect(renderer.sizes.at(-1)).toEqual([800, 600]);
    expect(camera().aspect).toBeCloseTo(800 / 600);

    Object.defineProperty(container, 'clientHeight', { value: 0 });
    observer.trigger();
    frames();
    expect(renderer.sizes.at(-1)).toEqual([800, 600]);
    expect(Number.isFinite(camera().projectionMatrix.elements[0])).toBe(true);
  });
});

// The frames a loop that draws every display frame would show before its
// picture stops changing: the camera glides 8 % of the way and both dot
// sizes ease 8 % towards their goals until each is within its settle step.
function framesUntilSettled(from: number, to: number): number {
  let distance = from;
  const sizes = [
    { power: 2, current: 1 },
    { power: 3, current: 1 },
  ];
  for (let frame = 0; ; frame++) {
    let moved = false;
    if (Math.abs(distance - to) > 0.01) {
      distance += (to - distance) * 0.08;
      moved = true;
    }
    for (const size of sizes) {
      const goal = (distance / 7) ** size.power;
      if (Math.abs(goal - size.current) > 0.001) {
        size.current += (goal - size.current) * 0.08;
        moved = true;
      }
    }
    if (!moved) return frame;
  }
}

describe('GlobeEngine draws only when the picture changes', () => {
  it('draws the glide to a preset frame by frame, then asks for no further frame', () => {
    const { engine, settle, camera, canvas } = mountEngine();
    engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
    expect(settle()).toBe(1);
    engine.zoomIn();
    expect(settle()).toBe(framesUntilSettled(7, 5.5));
    expect(camera().position.length()).toBeCloseTo(5.5, 1);
    expect(canvas.dataset.framesDrawn).toBe(String(1 + framesUntilSettled(7, 5.5)));
  });

  it.each([
    ['a drag of the controls', (h: Harness) => drag(h.canvas)],
    ['a resize', (h: Harness) => resizeTo(h.container, 800, 600)],
    ['new markers', (h: Harness) => h.engine.setData([{ lat: 5, lng: 5, status: 'option' }], [])],
    ['a texture that finished loading', (h: Harness) => h.textureLoads[1]()],
    ['an arrow key on the focused globe', (h: Harness) => pressKey(h.canvas, 'ArrowLeft')],
  ])('draws again after %s, then settles', (_, act) => {
    const harness = mountEngine();
    harness.engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
    harness.settle();
    act(harness);
    expect(harness.settle()).toBeGreaterThanOrEqual(1);
  });

  it('turns the drawn picture while the controls are dragged', () => {
    const { settle, camera, canvas } = mountEngine();
    settle();
    const before = camera().position.clone();
    drag(canvas);
    settle();
    expect(camera().position.distanceTo(before)).toBeGreaterThan(0.1);
  });

  it('turns around the globe with the arrow keys, keeping the distance, and ignores other keys', () => {
    const { settle, camera, canvas } = mountEngine();
    settle();
    const start = camera().position.clone();
    const turnedBy = (key: string) => {
      const before = camera().position.clone();
      pressKey(canvas, key);
      settle();
      return camera().position.angleTo(before);
    };
    expect(turnedBy('ArrowLeft')).toBeCloseTo(Math.PI / 18, 5);
    expect(turnedBy('ArrowUp')).toBeCloseTo(Math.PI / 18, 5);
    expect(turnedBy('a')).toBe(0);
    turnedBy('ArrowDown');
    turnedBy('ArrowRight');
    expect(camera().position.distanceTo(start)).toBeLessThan(1e-9);
    expect(camera().position.length()).toBeCloseTo(7, 9);
  });

  it('with reduced motion, goes to the zoom preset and its dot sizes in one frame', () => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === '(prefers-reduced-motion: reduce)' }));
    const { engine, settle, camera } = mountEngine();
    engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
    settle();
    engine.zoomIn();
    expect(settle()).toBe(1);
    expect(camera().position.length()).toBeCloseTo(5.5, 9);
  });

  it('draws nothing for a pointer move that only shows, moves or hides the card', () => {
    const { engine, settle, pointAt, lastHovered, lastAnchor, canvas, renderer } = mountEngine();
    engine.setData(
      [
        { lat: 0, lng: -90, status: 'confirmed' },
        { lat: 20, lng: -80, status: 'option' },
      ],
      [card(1, 'confirmed'), card(2, 'option')],
    );
    settle();
    const drawn = renderer.frames;
    pointAt(markerPosition(0, -90));
    expect(lastHovered()?.id).toBe(1);
    const shownAt = lastAnchor();
    pointAt(markerPosition(20, -80));
    expect(lastHovered()?.id).toBe(2);
    expect(lastAnchor()).not.toEqual(shownAt);
    canvas.dispatchEvent(new MouseEvent('pointermove', { clientX: 5, clientY: 5 }));
    expect(lastHovered()).toBeNull();
    expect(settle()).toBe(0);
    expect(renderer.frames).toBe(drawn);
  });

  it('draws nothing for new card records alone', () => {
    const { engine, settle } = mountEngine();
    engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
    settle();
    engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], [card(1, 'confirmed')]);
    expect(settle()).toBe(0);
  });

  it('draws nothing until the observer has found the globe in view', () => {
    const { renderer, settle } = mountEngine({ inView: false });
    expect(settle()).toBe(0);
    RecordingIntersectionObserver.instances[0].report(false);
    expect(settle()).toBe(0);
    RecordingIntersectionObserver.instances[0].report(true);
    expect(settle()).toBe(1);
    expect(renderer.lastScene).not.toBeNull();
  });

  it.each([
    [
      'scrolled out of view',
      () => RecordingIntersectionObserver.instances[0].report(false),
      () => RecordingIntersectionObserver.instances[0].report(true),
    ],
    ['on a hidden page', () => setPageHidden(true), () => setPageHidden(false)],
  ])('draws nothing while %s and resumes with the current picture when seen again', (_, hide, show) => {
    const { engine, settle, camera } = mountEngine();
    settle();
    hide();
    engine.zoomIn();
    engine.setData([{ lat: 0, lng: 0, status: 'option' }], []);
    expect(settle()).toBe(0);
    show();
    expect(settle()).toBeGreaterThan(1);
    expect(camera().position.length()).toBeCloseTo(5.5, 1);
  });
});

type Harness = ReturnType<typeof mountEngine>;

// A left-button drag across the canvas, as the orbit controls read it.
function drag(canvas: HTMLCanvasElement) {
  canvas.setPointerCapture = () => {};
  canvas.releasePointerCapture = () => {};
  const pointer = (type: string, clientX: number) =>
    canvas.dispatchEvent(new MouseEvent(type, { clientX, clientY: 300, button: 0, bubbles: true }));
  pointer('pointerdown', 400);
  pointer('pointermove', 500);
  pointer('pointermove', 600);
  pointer('pointerup', 600);
}

// A key pressed while the globe (its canvas or container) has the focus.
function pressKey(target: HTMLElement, key: string) {
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
}

function resizeTo(container: HTMLElement, width: number, height: number) {
  Object.defineProperty(container, 'clientWidth', { value: width, configurable: true });
  Object.defineProperty(container, 'clientHeight', { value: height, configurable: true });
  RecordingResizeObserver.instances[0].trigger();
}

function setPageHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('GlobeEngine hover picking', () => {
  it('leaves out a marker that the earth hides, even of a kind that comes first', () => {
    const { engine, pointAt, lastHovered } = mountEngine();
    // 90 degrees east lies on the far side from the camera, 90 west faces it.
    engine.setData(
      [
        { lat: 0, lng: 90, status: 'confirmed' },
        { lat: 0, lng: -90, status: 'option' },
      ],
      [card(1, 'confirmed'), card(2, 'option')],
    );
    pointAt(markerPosition(0, -90));
    expect(lastHovered()?.id).toBe(2);
  });

  it('shows no card for a hidden marker alone', () => {
    const { engine, pointAt, lastHovered } = mountEngine();
    engine.setData([{ lat: 0, lng: 90, status: 'confirmed' }], [card(1, 'confirmed')]);
    pointAt(new Vector3(0, 0, 3));
    expect(lastHovered()).toBeNull();
  });

  it('prefers a visible confirmed marker over a nearer option marker on the same ray', () => {
    const { engine, pointAt, lastHovered, frames, camera } = mountEngine();
    frames();
    // A ray from the camera that passes outside the earth and crosses the
    // marker shell twice near the rim: the option marker sits where it
    // enters, the confirmed one where it leaves.
    const eye = camera().position.clone();
    const closest = 3.1;
    const towards = Math.asin(closest / eye.length());
    const direction = eye
      .clone()
      .negate()
      .normalize()
      .applyAxisAngle(new Vector3(0, 1, 0), towards);
    const along = eye.clone().negate().dot(direction);
    const half = Math.sqrt(3.213 ** 2 - closest ** 2);
    const near = eye.clone().addScaledVector(direction, along - half);
    const far = eye.clone().addScaledVector(direction, along + half);
    const lngOf = (p: Vector3) => (-Math.atan2(p.z, p.x) * 180) / Math.PI;
    engine.setData(
      [
        { lat: 0, lng: lngOf(near), status: 'option' },
        { lat: 0, lng: lngOf(far), status: 'Confirmed' },
      ],
      [card(1, 'option'), card(2, 'Confirmed')],
    );
    pointAt(eye.clone().addScaledVector(direction, along));
    expect(lastHovered()?.id).toBe(2);
  });

  it('pairs the n-th marker of a kind with the n-th record of that kind, and hides the card without one', () => {
    const { engine, pointAt, lastHovered, canvas } = mountEngine();
    const locations: GlobeMarker[] = [
      { lat: 0, lng: -90, status: 'interest' },
      { lat: 20, lng: -80, status: 'Interest' },
      { lat: -20, lng: -100, status: 'interest' },
    ];
    engine.setData(locations, [card(1, 'interest'), card(2, 'option'), card(3, 'INTEREST')]);
    pointAt(markerPosition(20, -80));
    expect(lastHovered()?.id).toBe(3);
    canvas.dispatchEvent(new MouseEvent('pointerleave'));
    expect(lastHovered()).toBeNull();
    pointAt(markerPosition(-20, -100));
    expect(lastHovered()).toBeNull();
    pointAt(markerPosition(0, -90));
    expect(lastHovered()?.id).toBe(1);
  });
});

describe('GlobeEngine keyboard stepping', () => {
  // Answers whether the globe kept the key (else the focus moves on).
  const press = (target: HTMLElement, key: string, shiftKey = false) => {
    const event = new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  const markers: GlobeMarker[] = [
    { lat: 10, lng: 20, status: 'confirmed' },
    { lat: -30, lng: 100, status: 'option' },
  ];

  it('Tab shows one event after another, each turned to face the viewer with its card at its marker', () => {
    const { engine, container, camera, frames, lastHovered, lastAnchor } = mountEngine();
    engine.setData(markers, [card(1, 'confirmed'), card(2, 'option')]);
    frames();
    const distance = camera().position.length();
    for (const [index, { lat, lng }] of markers.entries()) {
      expect(press(container, 'Tab')).toBe(true);
      expect(lastHovered()?.id).toBe(index + 1);
      const facing = camera().position.clone().normalize();
      expect(facing.distanceTo(markerPosition(lat, lng).normalize())).toBeLessThan(1e-9);
      expect(camera().position.length()).toBeCloseTo(distance, 9);
      expect(lastAnchor()!.x).toBeCloseTo(WIDTH / 2, 6);
      expect(lastAnchor()!.y).toBeCloseTo(HEIGHT / 2, 6);
    }
    // Past the last event the key moves the focus on, and the card goes.
    expect(press(container, 'Tab')).toBe(false);
    expect(lastHovered()).toBeNull();
    expect(press(container, 'Tab', true)).toBe(false);
  });

  it('Shift+Tab steps back to the globe itself; Escape, an arrow key and leaving the globe hide the card', () => {
    const { engine, container, lastHovered } = mountEngine();
    engine.setData(markers, [card(1, 'confirmed'), card(2, 'option')]);
    press(container, 'Tab');
    press(container, 'Tab');
    expect(press(container, 'Tab', true)).toBe(true);
    expect(lastHovered()?.id).toBe(1);
    expect(press(container, 'Tab', true)).toBe(true);
    expect(lastHovered()).toBeNull();

    for (const hide of [
      () => press(container, 'Escape'),
      () => press(container, 'ArrowLeft'),
      () => container.dispatchEvent(new FocusEvent('focusout', { relatedTarget: document.body })),
    ]) {
      press(container, 'Tab');
      expect(lastHovered()).not.toBeNull();
      hide();
      expect(lastHovered()).toBeNull();
      press(container, 'Tab', true);
    }
  });
});

describe('GlobeEngine take-down', () => {
  it('releases every resource, the context, the frame, the observer and every listener', () => {
    const documentListeners = trackListeners(document);
    try {
      const harness = mountEngine();
      const { engine, renderer, container, canvas, scene, frames } = harness;
      engine.setData(
        [
          { lat: 0, lng: 0, status: 'confirmed' },
          { lat: 1, lng: 1, status: 'x' },
        ],
        [],
      );
      const resources = new Set<{ addEventListener: (type: 'dispose', fn: () => void) => void }>();
      for (const mesh of meshes(scene())) {
        resources.add(mesh.geometry);
        const material = mesh.material as MeshStandardMaterial;
        resources.add(material);
        if (material.map) resources.add(material.map);
        if (material.normalMap) resources.add(material.normalMap);
      }
      // earth: geometry, material, two textures; dots: grid and marker geometries, five materials
      expect(resources.size).toBe(4 + 2 + 5);
      let released = 0;
      for (const resource of resources) resource.addEventListener('dispose', () => released++);

      engine.dispose();
      expect(released).toBe(resources.size);
      expect(renderer.disposed && renderer.contextLost).toBe(true);
      expect(container.contains(canvas)).toBe(false);
      expect(RecordingResizeObserver.instances[0].disconnected).toBe(true);
      expect(RecordingIntersectionObserver.instances[0].disconnected).toBe(true);
      expect(vi.getTimerCount()).toBe(0);
      const rendered = renderer.frames;
      frames(3);
      expect(renderer.frames).toBe(rendered);
      expect(documentListeners.open()).toEqual([]);
      expect(renderer.canvasListeners.open()).toEqual([]);

      engine.setData([{ lat: 0, lng: 0, status: 'confirmed' }], []);
      engine.zoomIn();
      engine.dispose();
      expect(harness.zoomIndexes).toEqual([]);
    } finally {
      documentListeners.restore();
    }
  });
});
