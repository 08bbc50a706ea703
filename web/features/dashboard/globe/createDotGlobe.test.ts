import { Color, InstancedMesh, Matrix4, MeshBasicMaterial, Quaternion, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { createDotGlobe, disposeDotGlobe } from './createDotGlobe';
import { DOT_RADIUS, EARTH_RADIUS, GRID_COLOR, MARKER_COLORS } from './globeSettings';
import type { GlobeMarker } from './globeTypes';

function build(locations: GlobeMarker[]) {
  return createDotGlobe(EARTH_RADIUS, locations, 90, 90, GRID_COLOR, MARKER_COLORS, DOT_RADIUS);
}

function instance(mesh: InstancedMesh, index: number) {
  const matrix = new Matrix4();
  mesh.getMatrixAt(index, matrix);
  const position = new Vector3();
  const scale = new Vector3();
  matrix.decompose(position, new Quaternion(), scale);
  return { position, scale: scale.x };
}

const colorOf = (mesh: InstancedMesh) => (mesh.material as MeshBasicMaterial).color.getHex();

describe('createDotGlobe', () => {
  const locations: GlobeMarker[] = [
    { lat: 0, lng: 0, status: 'Confirmed' },
    { lat: 10, lng: 20, status: 'option' },
    { lat: 20, lng: 30, status: 'INTEREST' },
    { lat: 30, lng: 40, status: 'declined' },
    { lat: 40, lng: 50 },
    { lat: 50, lng: 60, status: 'cancelled' },
    { lat: -10, lng: -20, status: 'confirmed' },
  ];

  it.each([
    ['confirmed', 2, 0x01d460, 5],
    ['option', 1, 0xf97316, 4],
    ['interest', 1, 0x3b82f6, 4],
    ['other', 3, 0xffffff, 4],
  ] as const)('puts %s markers in their own layer with their colour and size', (kind, count, color, scale) => {
    const layers = build(locations);
    expect(layers[kind].count).toBe(count);
    expect(colorOf(layers[kind])).toBe(new Color(color).getHex());
    for (let i = 0; i < count; i++) {
      const dot = instance(layers[kind], i);
      expect(dot.scale).toBeCloseTo(scale);
      expect(dot.position.length()).toBeCloseTo(3.213);
    }
  });

  it('keeps list order within a kind', () => {
    const { confirmed } = build(locations);
    expect(
      instance(confirmed, 0)
        .position.toArray()
        .map((v) => +v.toFixed(6)),
    ).toEqual([3.213, 0, 0]);
    expect(instance(confirmed, 1).position.y).toBeLessThan(0);
  });

  it('lays the 8,100 grid dots on the 3.15 shell from the south pole northwards, west to east', () => {
    const { grid } = build([{ lat: 0, lng: 0, status: 'option' }]);
    expect(grid.count).toBe(8100);
    expect((grid.material as MeshBasicMaterial).opacity).toBeCloseTo(0.2);
    expect((grid.material as MeshBasicMaterial).transparent).toBe(true);
    for (let i = 0; i < 90; i++)
      expect(
        instance(grid, i)
          .position.toArray()
          .map((v) => +v.toFixed(6) + 0),
      ).toEqual([0, -3.15, 0]);
    const last = instance(grid, 8099).position;
    // latitude 88, longitude 176
    const expected = new Vector3(
      3.15 * Math.cos((88 * Math.PI) / 180) * Math.cos((-176 * Math.PI) / 180),
      3.15 * Math.sin((88 * Math.PI) / 180),
      3.15 * Math.cos((88 * Math.PI) / 180) * Math.sin((-176 * Math.PI) / 180),
    );
    expect(last.distanceTo(expected)).toBeLessThan(1e-6); // matrices are single precision
    expect(instance(grid, 1).scale).toBe(1);
  });

  it('draws every dot with five instanced meshes; the marker layers share one geometry', () => {
    const many = Array.from({ length: 2000 }, (_, i) => ({
      lat: (i % 170) - 85,
      lng: (i % 360) - 180,
      status: ['confirmed', 'option', 'interest', 'x'][i % 4],
    }));
    const layers = build(many);
    const meshes = Object.values(layers);
    expect(meshes).toHaveLength(5);
    expect(meshes.every((mesh) => mesh instanceof InstancedMesh)).toBe(true);
    expect(meshes.reduce((sum, mesh) => sum + mesh.count, 0)).toBe(8100 + 2000);
    const markerGeometries = new Set(
      [layers.confirmed, layers.option, layers.interest, layers.other].map((m) => m.geometry),
    );
    expect(markerGeometries.size).toBe(1);
    expect(layers.grid.geometry).not.toBe(layers.confirmed.geometry);
  });

  it('releases every geometry, material and instance buffer once', () => {
    const layers = build(locations);
    const released: string[] = [];
    const watch = (target: { addEventListener: (type: 'dispose', fn: () => void) => void }, name: string) =>
      target.addEventListener('dispose', () => released.push(name));
    watch(layers.grid.geometry, 'grid geometry');
    watch(layers.confirmed.geometry, 'marker geometry');
    for (const [name, mesh] of Object.entries(layers)) {
      watch(mesh.material as MeshBasicMaterial, `${name} material`);
      watch(mesh, `${name} mesh`);
    }
    disposeDotGlobe(layers);
    expect(released.sort()).toEqual(
      [
        'grid geometry',
        'marker geometry',
        ...['grid', 'confirmed', 'option', 'interest', 'other'].flatMap((n) => [`${n} material`, `${n} mesh`]),
      ].sort(),
    );
  });
});
