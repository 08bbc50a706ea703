// Geometry of the artist time-series chart, kept free of React so the
// drawing rules can be checked as plain numbers.

import { amountOf } from '../../analytics/money';

export interface Point {
  x: number;
  y: number;
}

export interface CubicSegment {
  c1: Point;
  c2: Point;
  to: Point;
}

export interface SmoothCurve {
  start: Point;
  segments: CubicSegment[];
}

export const VIEW_WIDTH = 560;
export const DEFAULT_CHART_HEIGHT = 320;
export const PLOT_LEFT = 28;
export const PLOT_TOP = 12;
export const PLOT_WIDTH = 520;
// Room under the plot for the month names.
const PLOT_BOTTOM_MARGIN = 36;
export const LABEL_OFFSET = 22;

export interface PlotGeometry {
  plotHeight: number;
  plotBottom: number;
  xAt(index: number): number;
  yAt(value: number): number;
}

export function plotGeometry(labelCount: number, height: number, maxValue: number): PlotGeometry {
  const plotHeight = height - PLOT_TOP - PLOT_BOTTOM_MARGIN;
  const steps = Math.max(labelCount - 1, 1);
  const max = amountOf(maxValue);
  return {
    plotHeight,
    plotBottom: PLOT_TOP + plotHeight,
    xAt: (index) => PLOT_LEFT + (index * PLOT_WIDTH) / steps,
    yAt: (value) => PLOT_TOP + plotHeight - (max > 0 ? (amountOf(value) / max) * plotHeight : 0),
  };
}

// A Catmull-Rom style curve through every point: between P1 and P2 the control
// points are P1 + (P2 - P0) / 6 and P2 - (P3 - P1) / 6, with the ends doubled.
export function smoothCurve(points: readonly Point[]): SmoothCurve | null {
  if (points.length === 0) return null;
  const segments: CubicSegment[] = [];
  for (let i = 0; i < points.length - 1; i++) {
    const p0 = points[i - 1] ?? points[i];
    const p1 = points[i];
    const p2 = points[i + 1];
    const p3 = points[i + 2] ?? p2;
    segments.push({
      c1: { x: p1.x + (p2.x - p0.x) / 6, y: p1.y + (p2.y - p0.y) / 6 },
      c2: { x: p2.x - (p3.x - p1.x) / 6, y: p2.y - (p3.y - p1.y) / 6 },
      to: p2,
    });
  }
  return { start: points[0], segments };
}

const pair = ({ x, y }: Point) => `${x} ${y}`;

export function linePath(curve: SmoothCurve): string {
  return [`M ${pair(curve.start)}`, ...curve.segments.map((s) => `C ${pair(s.c1)} ${pair(s.c2)} ${pair(s.to)}`)].join(
    ' ',
  );
}

// The line, then down from its last point to the plot bottom, across to the
// first point's x and back up.
export function areaPath(curve: SmoothCurve, plotBottom: number): string {
  const last = curve.segments.length > 0 ? curve.segments[curve.segments.length - 1].to : curve.start;
  return `${linePath(curve)} L ${last.x} ${plotBottom} L ${curve.start.x} ${plotBottom} Z`;
}
