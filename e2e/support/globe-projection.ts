import type { WorldMarkerFigure } from './geography-figures';

// Where the globe draws a marker while nobody has turned it: the camera on
// +z at `distance`, looking at the origin with a vertical field of view of
// 75 degrees; markers on the shell of radius 3.213.
const MARKER_SHELL = 3.213;
const HALF_FOV = (75 / 2) * (Math.PI / 180);
const PRIORITY = ['confirmed', 'option', 'interest', 'other'];

export interface CanvasBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ProjectedMarker extends WorldMarkerFigure {
  kind: string;
  x: number;
  y: number;
  facing: number; // 1 straight at the camera, 0 at the rim, below 0 behind
}

export const markerKind = (status: string) => {
  const lowered = (status ?? '').toLowerCase();
  return ['confirmed', 'option', 'interest'].includes(lowered) ? lowered : 'other';
};

export function projectMarker(marker: WorldMarkerFigure, box: CanvasBox, distance = 7): ProjectedMarker {
  const phi = (marker.lat * Math.PI) / 180;
  const lambda = (-marker.lng * Math.PI) / 180;
  const x = MARKER_SHELL * Math.cos(phi) * Math.cos(lambda);
  const y = MARKER_SHELL * Math.sin(phi);
  const z = MARKER_SHELL * Math.cos(phi) * Math.sin(lambda);
  const depth = distance - z;
  const ndcX = x / depth / (Math.tan(HALF_FOV) * (box.width / box.height));
  const ndcY = y / depth / Math.tan(HALF_FOV);
  return {
    ...marker,
    kind: markerKind(marker.status),
    x: box.left + ((ndcX + 1) / 2) * box.width,
    y: box.top + ((1 - ndcY) / 2) * box.height,
    facing: z / MARKER_SHELL,
  };
}

// A marker facing the camera, well inside the canvas, with no other venue's
// visible marker of the same or a stronger kind close by, so that hovering
// it can only show a card of its own venue.
export function hoverableMarker(markers: WorldMarkerFigure[], box: CanvasBox, distance = 7): ProjectedMarker | null {
  const projected = markers.map((marker) => projectMarker(marker, box, distance));
  const visible = projected.filter((marker) => marker.facing > 0.2);
  const margin = 60;
  const candidates = visible
    .filter(
      (m) =>
        m.x > box.left + margin &&
        m.x < box.left + box.width - margin &&
        m.y > box.top + margin &&
        m.y < box.top + box.height - margin,
    )
    .sort((a, b) => PRIORITY.indexOf(a.kind) - PRIORITY.indexOf(b.kind) || b.facing - a.facing);
  return (
    candidates.find((candidate) =>
      visible.every(
        (other) =>
          (other.lat === candidate.lat && other.lng === candidate.lng) ||
          PRIORITY.indexOf(other.kind) > PRIORITY.indexOf(candidate.kind) ||
          Math.hypot(other.x - candidate.x, other.y - candidate.y) > 14,
      ),
    ) ?? null
  );
}
