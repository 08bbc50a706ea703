import { Color, InstancedMesh, Matrix4, MeshBasicMaterial, Quaternion, SphereGeometry, Vector3 } from 'three';
import type { GlobeMarker, MarkerKind } from './globeTypes';
import {
  CONFIRMED_MARKER_SCALE,
  DOT_HEIGHT_SEGMENTS,
  DOT_WIDTH_SEGMENTS,
  GRID_OPACITY,
  GRID_SHELL_FACTOR,
  MARKER_SCALE,
  MARKER_SHELL_FACTOR,
} from './globeSettings';
import { latLngToVector3 } from './latLngToVector3';
import { splitByKind } from './markerKind';

export type DotLayerName = 'grid' | MarkerKind;
export type DotGlobeLayers = Record<DotLayerName, InstancedMesh>;
export type MarkerColors = Record<MarkerKind, number>;

const NO_ROTATION = new Quaternion();

function instanced(
  geometry: SphereGeometry,
  material: MeshBasicMaterial,
  positions: readonly { lat: number; lng: number }[],
  radius: number,
  scale: number,
  name: string,
): InstancedMesh {
  const mesh = new InstancedMesh(geometry, material, positions.length);
  mesh.name = name;
  // The layers always surround the earth in view; culling would only cost a
  // bounding-sphere pass over every instance whenever the dots change size.
  mesh.frustumCulled = false;
  const matrix = new Matrix4();
  const position = new Vector3();
  const scaleVector = new Vector3(scale, scale, scale);
  positions.forEach(({ lat, lng }, index) => {
    const { x, y, z } = latLngToVector3(lat, lng, radius);
    mesh.setMatrixAt(index, matrix.compose(position.set(x, y, z), NO_ROTATION, scaleVector));
  });
  mesh.instanceMatrix.needsUpdate = true;
  return mesh;
}

function gridPositions(latitudeDivisions: number, longitudeDivisions: number): { lat: number; lng: number }[] {
  const positions: { lat: number; lng: number }[] = [];
  const latitudeStep = 180 / latitudeDivisions;
  const longitudeStep = 360 / longitudeDivisions;
  for (let row = 0; row < latitudeDivisions; row++) {
    for (let column = 0; column < longitudeDivisions; column++) {
      positions.push({ lat: -90 + row * latitudeStep, lng: -180 + column * longitudeStep });
    }
  }
  return positions;
}

// Five instanced layers, one draw call each however many events there are:
// the faint grid shell and one layer per marker kind. The four marker
// layers share one geometry so that they change size together.
export function createDotGlobe(
  earthRadius: number,
  eventLocations: readonly GlobeMarker[],
  latitudeDivisions: number,
  longitudeDivisions: number,
  gridColor: number,
  markerColors: MarkerColors,
  dotRadius: number,
): DotGlobeLayers {
  const gridRadius = earthRadius * GRID_SHELL_FACTOR;
  const markerRadius = gridRadius * MARKER_SHELL_FACTOR;
  const gridGeometry = new SphereGeometry(dotRadius, DOT_WIDTH_SEGMENTS, DOT_HEIGHT_SEGMENTS);
  const markerGeometry = new SphereGeometry(dotRadius, DOT_WIDTH_SEGMENTS, DOT_HEIGHT_SEGMENTS);
  const flat = (color: number, opacity: number) =>
    new MeshBasicMaterial({ color: new Color(color), transparent: opacity < 1, opacity });

  const byKind = splitByKind(eventLocations);
  const marker = (kind: MarkerKind, scale: number) =>
    instanced(markerGeometry, flat(markerColors[kind], 1), byKind[kind], markerRadius, scale, `markers-${kind}`);

  return {
    grid: instanced(
      gridGeometry,
      flat(gridColor, GRID_OPACITY),
      gridPositions(latitudeDivisions, longitudeDivisions),
      gridRadius,
      1,
      'grid',
    ),
    confirmed: marker('confirmed', CONFIRMED_MARKER_SCALE),
    option: marker('option', MARKER_SCALE),
    interest: marker('interest', MARKER_SCALE),
    other: marker('other', MARKER_SCALE),
  };
}

// Releases what createDotGlobe made (the shared marker geometry once).
export function disposeDotGlobe(layers: DotGlobeLayers): void {
  const geometries = new Set(Object.values(layers).map((layer) => layer.geometry));
  for (const layer of Object.values(layers)) {
    (layer.material as MeshBasicMaterial).dispose();
    layer.dispose();
  }
  for (const geometry of geometries) geometry.dispose();
}
