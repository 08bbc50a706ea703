'use client';

import { useCallback, useEffect, useRef, useState, type PointerEvent, type RefObject } from 'react';

const SHOW_DELAY_MS = 200;

export interface HoverTooltip<T> {
  item: T | null;
  x: number;
  y: number;
  chartWidth: number;
  visible: boolean;
}

// Where a focused item shows its tooltip: at its middle, within the chart box.
export function itemCentreIn(chart: HTMLElement | null, item: Element): { x: number; y: number; chartWidth: number } {
  const box = chart?.getBoundingClientRect();
  const own = item.getBoundingClientRect();
  return {
    x: own.left + own.width / 2 - (box?.left ?? 0),
    y: own.top + own.height / 2 - (box?.top ?? 0),
    chartWidth: box?.width ?? 0,
  };
}

// The pointer's place within the chart box.
function pointerIn(chart: HTMLElement | null, event: PointerEvent): { x: number; y: number; chartWidth: number } {
  const box = chart?.getBoundingClientRect();
  return { x: event.clientX - (box?.left ?? 0), y: event.clientY - (box?.top ?? 0), chartWidth: box?.width ?? 0 };
}

// A tooltip that shows after the pointer has rested on an item for 200 ms,
// and at once for an item that takes the keyboard focus; the item and
// position are kept after leaving so that it can fade out in place.
export function useHoverTooltip<T>(chartRef: RefObject<HTMLElement | null>) {
  const [tooltip, setTooltip] = useState<HoverTooltip<T>>({ item: null, x: 0, y: 0, chartWidth: 0, visible: false });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  useEffect(() => cancel, [cancel]);

  const onEnter = useCallback(
    (item: T, event: PointerEvent) => {
      cancel();
      const place = pointerIn(chartRef.current, event);
      setTooltip((current) => ({ ...current, ...place, item }));
      timer.current = setTimeout(() => {
        timer.current = null;
        setTooltip((current) => ({ ...current, visible: true }));
      }, SHOW_DELAY_MS);
    },
    [cancel, chartRef],
  );

  const onMove = useCallback(
    (event: PointerEvent) => {
      const place = pointerIn(chartRef.current, event);
      setTooltip((current) => ({ ...current, ...place }));
    },
    [chartRef],
  );

  const onLeave = useCallback(() => {
    cancel();
    setTooltip((current) => ({ ...current, visible: false }));
  }, [cancel]);

  const onFocusItem = useCallback(
    (item: T, element: Element) => {
      cancel();
      setTooltip({ ...itemCentreIn(chartRef.current, element), item, visible: true });
    },
    [cancel, chartRef],
  );

  return { tooltip, onEnter, onMove, onLeave, onFocusItem, onBlurItem: onLeave };
}
