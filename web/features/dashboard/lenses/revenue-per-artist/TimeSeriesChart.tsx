'use client';

import { useId, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { formatCurrency } from '../../analytics/formatters';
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
  // A point took or lost the keyboard focus.
  onPointFocus?: (element: SVGCircleElement, point: ChartPoint) => void;
  onPointBlur?: () => void;
}

interface PointAt {
  series: number;
  month: number;
}

// The point an arrow key moves to: along the series for left and right,
// between the series at the same month for up and down; null for other keys.
function pointAfterKey(key: string, at: PointAt, seriesCount: number, monthCount: number): PointAt | null {
  const clamp = (value: number, count: number) => Math.max(0, Math.min(value, count - 1));
  switch (key) {
    case 'ArrowRight':
      return { ...at, month: clamp(at.month + 1, monthCount) };
    case 'ArrowLeft':
      return { ...at, month: clamp(at.month - 1, monthCount) };
    case 'ArrowDown':
      return { ...at, series: clamp(at.series + 1, seriesCount) };
    case 'ArrowUp':
      return { ...at, series: clamp(at.series - 1, seriesCount) };
    case 'Home':
      return { ...at, month: 0 };
    case 'End':
      return { ...at, month: monthCount - 1 };
    default:
      return null;
  }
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
  onPointFocus,
  onPointBlur,
}: TimeSeriesChartProps) {
  // One tab stop for all points; the arrow keys move between them.
  const [current, setCurrent] = useState<PointAt>({ series: 0, month: 0 });
  const [focused, setFocused] = useState<PointAt | null>(null);
  const circles = useRef(new Map<string, SVGCircleElement>());
  const keyOf = ({ series: s, month }: PointAt) => `${s}-${month}`;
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
  const tabStop = lines[current.series]?.points[current.month] ? current : { series: 0, month: 0 };

  const moveWithKey = (event: KeyboardEvent<SVGCircleElement>, at: PointAt) => {
    const target = pointAfterKey(event.key, at, lines.length, labels.length);
    if (!target) return;
    event.preventDefault();
    setCurrent(target);
    circles.current.get(keyOf(target))?.focus();
  };

  return (
    <svg width="100%" viewBox={`0 0 ${VIEW_WIDTH} ${height}`} role="group" aria-label="Chart points">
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
      {focused && lines[focused.series]?.points[focused.month] && (
        // The focused point's ring, drawn here: an outline is not drawn round SVG shapes everywhere.
        <circle
          cx={lines[focused.series].points[focused.month].x}
          cy={lines[focused.series].points[focused.month].y}
          r={8}
          fill="none"
          stroke="#54a2ff"
          strokeWidth={2}
          pointerEvents="none"
        />
      )}
      {lines.map(({ entry, points }, seriesIndex) =>
        points.map(({ x, y, point }, index) => {
          const at = { series: seriesIndex, month: index };
          return (
            <circle
              key={`point-${seriesIndex}-${index}`}
              ref={(circle) => {
                if (circle) circles.current.set(keyOf(at), circle);
                else circles.current.delete(keyOf(at));
              }}
              cx={x}
              cy={y}
              r={4}
              fill="#111"
              stroke={entry.color}
              strokeWidth={2}
              role="img"
              aria-label={`${point.name}, ${point.label}: ${formatCurrency(point.value)}`}
              tabIndex={keyOf(at) === keyOf(tabStop) ? 0 : -1}
              className="focus-ring-drawn"
              onPointerEnter={(event) => onPointEnter?.(event, point)}
              onPointerMove={(event) => onPointMove?.(event)}
              onPointerLeave={() => onPointLeave?.()}
              onFocus={(event) => {
                setCurrent(at);
                setFocused(at);
                onPointFocus?.(event.currentTarget, point);
              }}
              onBlur={() => {
                setFocused(null);
                onPointBlur?.();
              }}
              onKeyDown={(event) => moveWithKey(event, at)}
            />
          );
        }),
      )}
      {labels.map((label, index) => (
        <text
          key={`label-${index}`}
          aria-hidden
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
