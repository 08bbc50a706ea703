import { PerspectiveCamera, Scene, Spherical } from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { prefersReducedMotion } from '@/ui/reducedMotion';
import { DotLayers } from './DotLayers';
import { EarthLayer } from './EarthLayer';
import { FrameScheduler } from './FrameScheduler';
import { type GlobePlatform, type GlobeRenderer, webGlPlatform } from './globePlatform';
import {
  CAMERA_FAR,
  CAMERA_FOV_DEGREES,
  CAMERA_NEAR,
  CAMERA_SETTLE_DISTANCE,
  EASING_PER_FRAME,
  KEY_TURN_RADIANS,
  REDUCED_MOTION_EASING,
  REFERENCE_DISTANCE,
  ZOOM_PRESETS,
} from './globeSettings';
import type { Point } from './cardPlacement';
import type { GlobeMarker, GlobeCardRecord, MarkerKind } from './globeTypes';
import { HoverPicker } from './HoverPicker';
import { LightsLayer } from './LightsLayer';
import { containerPoint, faceMarker } from './markerFacing';
import { splitByKind } from './markerKind';
import { stepMarker } from './markerSteps';
import { sameMarkers } from './sameMarkers';
import { GlobeVisibility } from './GlobeVisibility';

export interface GlobeEngineCallbacks<R extends GlobeCardRecord> {
  onZoomIndexChange?(index: number): void;
  // The record whose card shows (none: hidden) and where its marker, or the
  // pointer over it, is in the container.
  onHoverChange?(record: R | null, anchor: Point | null): void;
}

const MAX_ZOOM_INDEX = ZOOM_PRESETS.length - 1;

// Arrow keys turn the globe as a drag in that direction would: [azimuth, polar].
const KEY_TURNS: Record<string, [number, number]> = {
  ArrowLeft: [KEY_TURN_RADIANS, 0],
  ArrowRight: [-KEY_TURN_RADIANS, 0],
  ArrowUp: [0, KEY_TURN_RADIANS],
  ArrowDown: [0, -KEY_TURN_RADIANS],
};

// 16:9 across the container's width, or the container's own height where
// that is more (its least height), as the size observer will find it: a
// whole number of pixels, since the container's height rounds the canvas's.
function startingSize(container: HTMLElement): { width: number; height: number } {
  const width = container.clientWidth;
  return { width, height: Math.max(Math.round((width * 9) / 16), container.clientHeight) };
}

// The imperative globe: one renderer, scene, camera and controls for its
// whole life, layers that release their own GPU resources, and a take-down
// that leaves no context, frame, observer or listener behind. A frame is
// drawn only when it would differ from the last one (a glide or an easing
// under way, a drag, a resize, a loaded texture, new data)
// and the globe can be seen; once everything has settled no frame is asked
// for, so a dashboard left open costs nothing.
export class GlobeEngine<R extends GlobeCardRecord = GlobeCardRecord> {
  private readonly renderer: GlobeRenderer;
  private readonly scene = new Scene();
  private readonly camera: PerspectiveCamera;
  private readonly controls: OrbitControls;
  private readonly earth: EarthLayer;
  private readonly lights: LightsLayer;
  private readonly dots: DotLayers;
  private readonly picker = new HoverPicker();
  private readonly resizeObserver: ResizeObserver | null;
  private readonly frames = new FrameScheduler((changed) => this.drawFrame(changed));
  private readonly visibility: GlobeVisibility;
  private cards: Record<MarkerKind, R[]> = splitByKind<R>([]);
  private markers: readonly GlobeMarker[] = [];
  private records: readonly R[] = [];
  // The marker shown by the keyboard (Tab), or -1.
  private keyboardIndex = -1;
  private zoomIndex = 0;
  private targetDistance: number = ZOOM_PRESETS[0];
  private hovered: R | null = null;
  private framesDrawn = 0;
  private disposed = false;
  private size: { width: number; height: number };
  // Share of the remaining way that the glide and the dot sizes take per frame.
  private readonly easing = prefersReducedMotion() ? REDUCED_MOTION_EASING : EASING_PER_FRAME;

  constructor(
    private readonly container: HTMLElement,
    private readonly callbacks: GlobeEngineCallbacks<R> = {},
    platform: GlobePlatform = webGlPlatform,
  ) {
    const { width, height } = (this.size = startingSize(container));
    this.camera = new PerspectiveCamera(CAMERA_FOV_DEGREES, width / height || 1, CAMERA_NEAR, CAMERA_FAR);
    this.camera.position.set(0, 0, REFERENCE_DISTANCE);
    this.camera.lookAt(0, 0, 0);

    this.renderer = platform.createRenderer(width, height);
    this.renderer.setPixelRatio(1);
    this.renderer.setSize(width, height);
    // Block-level, or the line box under an inline canvas makes the container
    // taller than the canvas, and every resize would grow it again.
    this.renderer.domElement.style.display = 'block';
    container.appendChild(this.renderer.domElement);

    this.lights = new LightsLayer(this.scene);
    this.earth = new EarthLayer(this.scene, (url) => platform.loadTexture(url, this.invalidate));
    this.dots = new DotLayers(this.scene);

    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.target.set(0, 0, 0);
    this.controls.enableZoom = false;
    this.controls.enablePan = false;
    this.controls.enableDamping = false;
    this.controls.autoRotate = false;
    this.controls.addEventListener('change', this.invalidate);

    const canvas = this.renderer.domElement;
    canvas.addEventListener('pointermove', this.handlePointerMove);
    canvas.addEventListener('pointerleave', this.handlePointerLeave);
    container.addEventListener('keydown', this.handleKeyDown);
    container.addEventListener('focusout', this.handleFocusOut);
    this.resizeObserver = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(this.handleResize);
    this.resizeObserver?.observe(container);
    this.visibility = new GlobeVisibility(container, (visible) => this.frames.setVisible(visible));
    this.frames.setVisible(this.visibility.visible);
    this.frames.invalidate();
  }

  // Rebuilds the dots only when the markers themselves changed; new card
  // records alone just replace the cards.
  setData(eventLocations: readonly GlobeMarker[], enrichedEvents: readonly R[]): void {
    if (this.disposed) return;
    if (!sameMarkers(this.markers, eventLocations)) {
      this.markers = eventLocations;
      this.dots.rebuild(eventLocations);
      this.invalidate();
    }
    this.cards = splitByKind(enrichedEvents);
    this.records = enrichedEvents;
    this.keyboardIndex = -1;
    this.setHovered(null);
  }

  zoomIn(): void {
    this.setZoomIndex(Math.min(this.zoomIndex + 1, MAX_ZOOM_INDEX));
  }

  zoomOut(): void {
    this.setZoomIndex(Math.max(this.zoomIndex - 1, 0));
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.resizeObserver?.disconnect();
    this.visibility.dispose();
    this.frames.stop();
    const canvas = this.renderer.domElement;
    canvas.removeEventListener('pointermove', this.handlePointerMove);
    canvas.removeEventListener('pointerleave', this.handlePointerLeave);
    this.container.removeEventListener('keydown', this.handleKeyDown);
    this.container.removeEventListener('focusout', this.handleFocusOut);
    this.controls.removeEventListener('change', this.invalidate);
    this.controls.dispose();
    this.dots.clear();
    this.earth.dispose();
    this.lights.dispose();
    canvas.remove();
    this.renderer.dispose();
    // dispose() keeps the context alive; WebKit would hold it until the
    // canvas is collected.
    this.renderer.forceContextLoss();
  }

  private setZoomIndex(index: number): void {
    if (this.disposed || index === this.zoomIndex) return;
    this.zoomIndex = index;
    this.targetDistance = ZOOM_PRESETS[index];
    this.callbacks.onZoomIndexChange?.(index);
    this.invalidate();
  }

  private setHovered(record: R | null, anchor: Point | null = null): void {
    if (record === this.hovered) return;
    this.hovered = record;
    this.callbacks.onHoverChange?.(record, record ? anchor : null);
  }

  // Turns the globe so that the marker faces the viewer and shows its card
  // beside it; -1 hides the card.
  private showKeyboardMarker(index: number): void {
    this.keyboardIndex = index;
    const marker = this.markers[index];
    const record = this.records[index];
    if (!marker || !record) return this.setHovered(null);
    const place = faceMarker(this.camera, marker);
    this.controls.update();
    this.setHovered(record, containerPoint(place, this.camera, this.renderer.domElement, this.container));
    this.invalidate();
  }

  private readonly invalidate = (): void => {
    this.frames.invalidate();
  };

  // One step of the glide and of the dot sizes, then the controls; draws
  // when any of them moved or something else changed the picture.
  private drawFrame(changed: boolean): boolean {
    let moved = false;
    const distance = this.camera.position.length();
    if (Math.abs(distance - this.targetDistance) > CAMERA_SETTLE_DISTANCE) {
      this.camera.position.setLength(distance + (this.targetDistance - distance) * this.easing);
      moved = true;
    }
    moved = this.dots.easeSizes(this.camera.position.length() / REFERENCE_DISTANCE, this.easing) || moved;
    moved = this.controls.update() || moved;
    if (!changed && !moved) return false;
    this.renderer.render(this.scene, this.camera);
    // Read by the window tests and the idle benchmark.
    this.renderer.domElement.dataset.framesDrawn = String(++this.framesDrawn);
    return true;
  }

  private readonly handleResize = (): void => {
    const width = this.container.clientWidth;
    const height = this.container.clientHeight;
    // A collapsed container would give the camera a zero or infinite aspect.
    if (width <= 0 || height <= 0) return;
    // The observer reports the size the globe started with, too.
    if (width === this.size.width && height === this.size.height) return;
    this.size = { width, height };
    this.renderer.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.invalidate();
  };

  private readonly handlePointerMove = (event: PointerEvent): void => {
    const bounds = this.renderer.domElement.getBoundingClientRect();
    if (bounds.width <= 0 || bounds.height <= 0) return;
    const x = ((event.clientX - bounds.left) / bounds.width) * 2 - 1;
    const y = -((event.clientY - bounds.top) / bounds.height) * 2 + 1;
    const hit = this.picker.pick(x, y, this.camera, this.dots);
    const container = this.container.getBoundingClientRect();
    const pointer = { x: event.clientX - container.left, y: event.clientY - container.top };
    // The card is HTML: a hover changes nothing in the drawn picture, and a
    // drag asks for its frames through the controls.
    this.setHovered(hit ? (this.cards[hit.kind][hit.index] ?? null) : null, pointer);
  };

  private readonly handlePointerLeave = (): void => {
    this.setHovered(null);
  };

  private readonly handleFocusOut = (event: FocusEvent): void => {
    if (this.keyboardIndex < 0 || this.container.contains(event.relatedTarget as Node | null)) return;
    this.showKeyboardMarker(-1);
  };

  // Tab and Shift+Tab step through the markers (see stepMarker), Escape
  // hides the card. The arrow keys move the camera around the controls'
  // target like a drag does; the controls then report the change, which asks
  // for a frame.
  private readonly handleKeyDown = (event: KeyboardEvent): void => {
    if (this.disposed || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'Tab') {
      const count = Math.min(this.markers.length, this.records.length);
      const step = stepMarker(this.keyboardIndex, count, event.shiftKey);
      if (step.handled) event.preventDefault();
      this.showKeyboardMarker(step.index);
      return;
    }
    if (event.key === 'Escape' && this.keyboardIndex >= 0) {
      event.preventDefault();
      this.showKeyboardMarker(-1);
      return;
    }
    const turn = KEY_TURNS[event.key];
    if (!turn) return;
    event.preventDefault();
    // The card would stay where the marker was; the next Tab goes on from it.
    if (this.keyboardIndex >= 0) this.setHovered(null);
    const target = this.controls.target;
    const offset = this.camera.position.clone().sub(target);
    const spherical = new Spherical().setFromVector3(offset);
    spherical.theta += turn[0];
    spherical.phi += turn[1];
    spherical.makeSafe();
    this.camera.position.copy(target).add(offset.setFromSpherical(spherical));
    this.controls.update();
  };
}
