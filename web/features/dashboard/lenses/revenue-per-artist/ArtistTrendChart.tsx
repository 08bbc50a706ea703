'use client';

import { useRef, useState, type PointerEvent } from 'react';
import { formatCurrency } from '../../analytics/formatters';
import { ChartTable } from '../shared/ChartTable';
import { ChartTooltip } from '../shared/ChartTooltip';
import { itemCentreIn } from '../shared/useHoverTooltip';
import { TimeSeriesChart, type ChartPoint, type ChartSeries } from './TimeSeriesChart';

interface Hover {
  x: number;
  y: number;
  chartWidth: number;
  point: ChartPoint;
  visible: boolean;
}

// The chart with its point tooltip, which shows and hides at once.
export function ArtistTrendChart({
  labels,
  series,
  maxValue,
}: {
  labels: string[];
  series: ChartSeries[];
  maxValue: number;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<Hover | null>(null);

  const pointerAt = (event: PointerEvent<Element>) => {
    const rect = box.current?.getBoundingClientRect();
    return { x: event.clientX - (rect?.left ?? 0), y: event.clientY - (rect?.top ?? 0), chartWidth: rect?.width ?? 0 };
  };

  return (
    <div ref={box} className="relative">
      <ChartTable
        caption="Net revenue per artist and month"
        columns={['Artist', ...labels]}
        rows={series.map(({ name, values }) => [name, ...values.map((value) => formatCurrency(value))])}
      />
      <TimeSeriesChart
        labels={labels}
        series={series}
        maxValue={maxValue}
        onPointEnter={(event, point) => setHover({ ...pointerAt(event), point, visible: true })}
        onPointMove={(event) => setHover((current) => (current ? { ...current, ...pointerAt(event) } : current))}
        onPointLeave={() => setHover((current) => (current ? { ...current, visible: false } : current))}
        onPointFocus={(element, point) => setHover({ ...itemCentreIn(box.current, element), point, visible: true })}
        onPointBlur={() => setHover((current) => (current ? { ...current, visible: false } : current))}
      />
      {hover && (
        <ChartTooltip x={hover.x} y={hover.y} chartWidth={hover.chartWidth} visible={hover.visible}>
          <div className="text-xs font-bold text-white">{hover.point.name}</div>
          <div className="text-[10px] text-zinc-300 uppercase">{`${hover.point.label} ${formatCurrency(hover.point.value)}`}</div>
        </ChartTooltip>
      )}
    </div>
  );
}
