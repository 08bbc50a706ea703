import type { BufferGeometry, Object3D } from 'three';
import { createDotGlobe, disposeDotGlobe, type DotGlobeLayers } from './createDotGlobe';
import type { GlobeMarker, MarkerKind } from './globeTypes';
import {
  DOT_RADIUS,
  EARTH_RADIUS,
  GRID_COLOR,
  LATITUDE_DIVISIONS,
  LONGITUDE_DIVISIONS,
  MARKER_COLORS,
  SCALE_SETTLE_DELTA,
} from './globeSettings';

// Eases one geometry's size towards a goal, scaling the geometry itself so
// that every instance's dot changes size while its position stays.
class EasedGeometryScale {
  private current = 1;

  constructor(
    private readonly geometry: BufferGeometry,
    private readonly onScaled: () => void = () => {},
  ) {}

  // Answers whether the size moved this frame; `share` is the part of the
  // remaining way taken per frame (1: straight to the goal).
  easeTowards(goal: number, share: number): boolean {
    if (Math.abs(goal - this.current) <= SCALE_SETTLE_DELTA) return false;
    const next = this.current + (goal - this.current) * share;
    const factor = next / this.current;
    this.geometry.scale(factor, factor, factor);
    this.current = next;
    this.onScaled();
    return true;
  }
}

// The grid shell and the four marker layers, rebuilt whenever the markers
// change; the grid grows with the square of the camera's distance ratio and
// the markers with its cube, so both look finer close up.
export class DotLayers {
  private layers: DotGlobeLayers | null = null;
  private gridScale: EasedGeometryScale | null = null;
  private markerScale: EasedGeometryScale | null = null;

  constructor(private readonly parent: Object3D) {}

  rebuild(eventLocations: readonly GlobeMarker[]): void {
    this.clear();
    if (eventLocations.length === 0) return;
    const layers = createDotGlobe(
      EARTH_RADIUS,
      eventLocations,
      LATITUDE_DIVISIONS,
      LONGITUDE_DIVISIONS,
      GRID_COLOR,
      MARKER_COLORS,
      DOT_RADIUS,
    );
    this.layers = layers;
    for (const layer of Object.values(layers)) this.parent.add(layer);
    this.gridScale = new EasedGeometryScale(layers.grid.geometry);
    // Picking tests a layer's cached bounding sphere first; drop it whenever
    // the dots change size so it is worked out again for the new size.
    const markers = [layers.confirmed, layers.option, layers.interest, layers.other];
    this.markerScale = new EasedGeometryScale(layers.confirmed.geometry, () => {
      for (const layer of markers) layer.boundingSphere = null;
    });
  }

  // Answers whether either size moved this frame.
  easeSizes(distanceRatio: number, share: number): boolean {
    const grid = this.gridScale?.easeTowards(distanceRatio ** 2, share) ?? false;
    const markers = this.markerScale?.easeTowards(distanceRatio ** 3, share) ?? false;
    return grid || markers;
  }

  markerLayer(kind: MarkerKind): Object3D | null {
    return this.layers?.[kind] ?? null;
  }

  clear(): void {
    if (!this.layers) return;
    for (const layer of Object.values(this.layers)) this.parent.remove(layer);
    disposeDotGlobe(this.layers);
    this.layers = null;
    this.gridScale = null;
    this.markerScale = null;
  }
}
