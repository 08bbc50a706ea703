import { describe, expect, it } from 'vitest';
import { areaPath, linePath, plotGeometry, smoothCurve, type Point } from './curve';

const p = (x: number, y: number): Point => ({ x, y });

describe('smoothCurve', () => {
  it.each([
    { name: 'no point', points: [], expected: null },
    { name: 'one point', points: [p(28, 100)], expected: { start: p(28, 100), segments: [] } },
    {
      // Both ends doubled: P0 = P1 and P3 = P2.
      name: 'two points',
      points: [p(0, 60), p(60, 0)],
      expected: { start: p(0, 60), segments: [{ c1: p(10, 50), c2: p(50, 10), to: p(60, 0) }] },
    },
    {
      name: 'three points',
      points: [p(0, 0), p(60, 60), p(120, 0)],
      expected: {
        start: p(0, 0),
        segments: [
          // P0 = P1 = (0,0), P2 = (60,60), P3 = (120,0)
          { c1: p(10, 10), c2: p(40, 60), to: p(60, 60) },
          // P0 = (0,0), P1 = (60,60), P2 = (120,0), P3 = P2
          { c1: p(80, 60), c2: p(110, 10), to: p(120, 0) },
        ],
      },
    },
  ])('$name', ({ points, expected }) => {
    expect(smoothCurve(points)).toEqual(expected);
  });

  it('writes one move for a single point and a move plus curves otherwise', () => {
    expect(linePath(smoothCurve([p(28, 100)])!)).toBe('M 28 100');
    expect(linePath(smoothCurve([p(0, 60), p(60, 0)])!)).toBe('M 0 60 C 10 50 50 10 60 0');
  });

  it('closes the area from the last point down to the plot bottom and back to the first x', () => {
    expect(areaPath(smoothCurve([p(0, 60), p(60, 0)])!, 284)).toBe('M 0 60 C 10 50 50 10 60 0 L 60 284 L 0 284 Z');
  });
});

describe('plotGeometry', () => {
  it('spreads the months over 520 px from x 28 and scales values into the 272 px plot', () => {
    const g = plotGeometry(3, 320, 1000);
    expect([g.xAt(0), g.xAt(1), g.xAt(2)]).toEqual([28, 288, 548]);
    expect(g.plotHeight).toBe(272);
    expect([g.yAt(1000), g.yAt(500), g.yAt(0)]).toEqual([12, 148, 284]);
  });

  it('puts a single month at x 28', () => {
    expect(plotGeometry(1, 320, 10).xAt(0)).toBe(28);
  });

  it.each([
    ['no maximum', 0, 500],
    ['a non-numeric maximum', Number.NaN, 500],
    ['a non-numeric value', 100, Number.NaN],
  ])('keeps every point on the plot bottom with %s', (_, max, value) => {
    expect(plotGeometry(2, 320, max).yAt(value)).toBe(284);
  });
});
