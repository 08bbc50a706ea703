import { type Camera, Raycaster, Sphere, Vector2, Vector3 } from 'three';
import { EARTH_RADIUS } from './globeSettings';
import { MARKER_KINDS_BY_PRIORITY, type MarkerKind } from './globeTypes';
import type { DotLayers } from './DotLayers';

export interface MarkerHit {
  kind: MarkerKind;
  index: number;
}

const EARTH = new Sphere(new Vector3(0, 0, 0), EARTH_RADIUS);

// Finds the marker under a point of the canvas. The kinds are tried in
// priority order and the first kind with a hit wins, even over a nearer
// marker of a later kind; within a kind the nearest hit counts. Markers the
// earth hides are left out: a hit farther along the ray than the earth's
// surface is on the far side.
export class HoverPicker {
  private readonly raycaster = new Raycaster();
  private readonly pointer = new Vector2();
  private readonly earthHit = new Vector3();

  pick(ndcX: number, ndcY: number, camera: Camera, dots: DotLayers): MarkerHit | null {
    this.raycaster.setFromCamera(this.pointer.set(ndcX, ndcY), camera);
    const ray = this.raycaster.ray;
    const earthDistance = ray.intersectSphere(EARTH, this.earthHit)
      ? ray.origin.distanceTo(this.earthHit)
      : Number.POSITIVE_INFINITY;
    for (const kind of MARKER_KINDS_BY_PRIORITY) {
      const layer = dots.markerLayer(kind);
      if (!layer) continue;
      const nearest = this.raycaster.intersectObject(layer, false).find((hit) => hit.distance < earthDistance);
      if (nearest?.instanceId !== undefined) return { kind, index: nearest.instanceId };
    }
    return null;
  }
}
