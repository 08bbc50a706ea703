import type { GlobeMarker } from './globeTypes';

// Views often rebuild the marker list with equal entries; comparing the
// entries keeps such a render from rebuilding every dot.
export function sameMarkers(a: readonly GlobeMarker[], b: readonly GlobeMarker[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  return a.every((marker, i) => marker.lat === b[i].lat && marker.lng === b[i].lng && marker.status === b[i].status);
}
