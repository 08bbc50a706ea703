'use client';

import type { CSSProperties, ReactNode } from 'react';
import { cn } from '@/ui/cn';

const POINTER_GAP_PX = 10;

// Beside and above the pointer; in the right half of the chart it flips to the
// pointer's left so that it stays inside the chart.
export function tooltipPlacement(x: number, y: number, chartWidth: number): CSSProperties {
  const flipped = x > chartWidth / 2;
  return {
    left: flipped ? x - POINTER_GAP_PX : x + POINTER_GAP_PX,
    top: y - POINTER_GAP_PX,
    transform: flipped ? 'translate(-100%, -100%)' : 'translateY(-100%)',
  };
}

export interface ChartTooltipProps {
  x: number;
  y: number;
  chartWidth: number;
  visible: boolean;
  children: ReactNode;
}

// Placed inside a relatively positioned chart box. It appears at once and fades
// out over 200 ms: the transition is set only on the hidden state.
export function ChartTooltip({ x, y, chartWidth, visible, children }: ChartTooltipProps) {
  return (
    <div
      role="tooltip"
      aria-hidden={!visible}
      style={tooltipPlacement(x, y, chartWidth)}
      className={cn(
        'pointer-events-none absolute z-20 min-w-40 rounded-md border border-white/10 bg-zinc-900/95 px-3 py-2 text-white shadow-lg backdrop-blur-sm',
        visible ? 'opacity-100' : 'opacity-0 transition-opacity duration-200',
      )}
    >
      {children}
    </div>
  );
}
