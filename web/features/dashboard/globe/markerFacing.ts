import { type PerspectiveCamera, Vector3 } from 'three';
import type { Point } from './cardPlacement';
import { MARKER_RADIUS } from './globeSettings';
import type { GlobeMarker } from './globeTypes';
import { latLngToVector3 } from './latLngToVector3';

// Moves the camera around the globe's centre, at its distance, until the
// marker faces it; answers where the marker is in the scene. The caller
// updates the controls.
export function faceMarker(camera: PerspectiveCamera, marker: GlobeMarker): Vector3 {
  const { x, y, z } = latLngToVector3(marker.lat, marker.lng, 1);
  const direction = new Vector3(x, y, z);
  const distance = camera.position.length();
  camera.position.copy(direction).multiplyScalar(distance);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  return direction.multiplyScalar(MARKER_RADIUS);
}

// Where a point of the scene appears, in the coordinates of `container`,
// which holds the canvas.
export function containerPoint(
  world: Vector3,
  camera: PerspectiveCamera,
  canvas: HTMLElement,
  container: HTMLElement,
): Point {
  const drawn = canvas.getBoundingClientRect();
  const box = container.getBoundingClientRect();
  const ndc = world.clone().project(camera);
  return {
    x: drawn.left - box.left + ((ndc.x + 1) / 2) * drawn.width,
    y: drawn.top - box.top + ((1 - ndc.y) / 2) * drawn.height,
  };
}
