'use client';

import { useId, useMemo, type PointerEvent } from 'react';
import {
  DEFAULT_CHART_HEIGHT,
  LABEL_OFFSET,
  PLOT_TOP,
  VIEW_WIDTH,
  areaPath,
  linePath,
  plotGeometry,
  smoothCurve,
} from './curve';

export interface ChartSeries {
  name: string;
  color: string;
  values: number[];
}

export interface ChartPoint {
  name: string;
  color: string;
  label: string;
  value: number;
}

export interface TimeSeriesChartProps {
  labels: string[];
  series: ChartSeries[];
  maxValue: number;
  height?: number;
  onPointEnter?: (event: PointerEvent<SVGCircleElement>, point: ChartPoint) => void;
  onPointMove?: (event: PointerEvent<SVGCircleElement>) => void;
  onPointLeave?: () => void;
}

const LABEL_FONT = 'ui-monospace, SFMono-Regular, Menlo, monospace';

export function TimeSeriesChart({
  labels,
  series,
  maxValue,
  height = DEFAULT_CHART_HEIGHT,
  onPointEnter,
  onPointMove,
  onPointLeave,
}: TimeSeriesChartProps) {
  // useId's characters are not all valid in an SVG url(#id) reference.
  const fillId = `time-series-fill-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;

  const drawing = useMemo(() => {
    const geometry = plotGeometry(labels.length, height, maxValue);
    const lines = series.map((entry) => {
      const points = entry.values.map((value, index) => ({
        x: geometry.xAt(index),
        y: geometry.yAt(value),
        point: { name: entry.name, color: entry.color, label: labels[index] ?? '', value },
      }));
      const curve = smoothCurve(points);
      return {
        entry,
        points,
        line: curve ? linePath(curve) : null,
        area: curve ? areaPath(curve, geometry.plotBottom) : null,
      };
    });
    return { geometry, lines };
  }, [labels, series, maxValue, height]);

  const { geometry, lines } = drawing;

  return (
    <svg width="100%" viewBox={`0 0 ${VIEW_WIDTH} ${height}`} aria-hidden>
      <defs>
        <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="#fff" stopOpacity={0.1} />
          <stop offset="100%" stopColor="#fff" stopOpacity={0} />
        </linearGradient>
      </defs>
      {labels.map((label, index) => (
        <line
          key={`grid-${index}`}
          x1={geometry.xAt(index)}
          x2={geometry.xAt(index)}
          y1={PLOT_TOP}
          y2={geometry.plotBottom}
          stroke="#fff"
          strokeOpacity={0.08}
          strokeWidth={1}
        />
      ))}
      {lines.map(({ area }, index) =>
        area ? <path key={`area-${index}`} d={area} fill={`url(#${fillId})`} stroke="none" /> : null,
      )}
      {lines.map(({ entry, line }, index) =>
        line ? <path key={`line-${index}`} d={line} fill="none" stroke={entry.color} strokeWidth={2} /> : null,
      )}
      {lines.map(({ entry, points }, seriesIndex) =>
        points.map(({ x, y, point }, index) => (
          <circle
            key={`point-${seriesIndex}-${index}`}
            cx={x}
            cy={y}
            r={4}
            fill="#111"
            stroke={entry.color}
            strokeWidth={2}
            onPointerEnter={(event) => onPointEnter?.(event, point)}
            onPointerMove={(event) => onPointMove?.(event)}
            onPointerLeave={() => onPointLeave?.()}
          />
        )),
      )}
      {labels.map((label, index) => (
        <text
          key={`label-${index}`}
          x={geometry.xAt(index)}
          y={geometry.plotBottom + LABEL_OFFSET}
          textAnchor="middle"
          fontSize={10}
          fill="#fff"
          fillOpacity={0.7}
          fontFamily={LABEL_FONT}
        >
          {label.split(' ')[0]}
        </text>
      ))}
    </svg>
  );
}
