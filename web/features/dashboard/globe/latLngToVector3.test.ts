import { describe, expect, it } from 'vitest';
import { latLngToVector3 } from './latLngToVector3';

describe('latLngToVector3', () => {
  it.each([
    { place: 'equator on the prime meridian', lat: 0, lng: 0, r: 3.213, expected: [3.213, 0, 0] },
    { place: 'north pole', lat: 90, lng: 0, r: 3, expected: [0, 3, 0] },
    { place: 'north pole at any longitude', lat: 90, lng: 123, r: 3, expected: [0, 3, 0] },
    { place: 'south pole', lat: -90, lng: -45, r: 3, expected: [0, -3, 0] },
    { place: '90 degrees east', lat: 0, lng: 90, r: 3, expected: [0, 0, -3] },
    { place: '90 degrees west', lat: 0, lng: -90, r: 3, expected: [0, 0, 3] },
    { place: 'antimeridian', lat: 0, lng: 180, r: 2, expected: [-2, 0, 0] },
    { place: '45 north on the prime meridian', lat: 45, lng: 0, r: 2, expected: [Math.SQRT2, Math.SQRT2, 0] },
  ])('places the $place', ({ lat, lng, r, expected }) => {
    const { x, y, z } = latLngToVector3(lat, lng, r);
    expect(x).toBeCloseTo(expected[0], 10);
    expect(y).toBeCloseTo(expected[1], 10);
    expect(z).toBeCloseTo(expected[2], 10);
  });
});
