import { useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { cardPlacement, visibleBox, type Point } from './cardPlacement';
import type { GlobeCardRecord } from './globeTypes';
import { statusPillColor } from './statusPillColor';

export function venueLine(record: GlobeCardRecord): string {
  return [record.venue, record.city, record.country].filter((part) => part).join(', ');
}

interface GlobeCardProps {
  record: GlobeCardRecord;
  // Where the marker (or the pointer over it) is in the globe area; the
  // card's corner without it.
  anchor: Point | null;
  // The globe area, whose shown part the card stays in.
  area: RefObject<HTMLElement | null>;
}

// The card of the hovered or keyboard-chosen event, beside its marker and
// inside the part of the globe that shows on screen (the lens area may be
// scrolled); the pointer passes through it to the canvas. Read out by the
// globe's own live line, so hidden from screen readers here.
export function GlobeCard({ record, anchor, area }: GlobeCardProps) {
  const card = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<Point | null>(null);

  useLayoutEffect(() => {
    const element = card.current;
    const globe = area.current;
    if (!element || !globe || !anchor) return setPlace(null);
    const size = { width: element.offsetWidth, height: element.offsetHeight };
    setPlace(cardPlacement(anchor, size, visibleBox(globe)));
  }, [anchor, area, record]);

  return (
    <div
      ref={card}
      data-testid="globe-card"
      aria-hidden
      style={place ? { left: place.x, top: place.y } : { left: 0, bottom: 0 }}
      className="pointer-events-none absolute z-50 flex min-w-[21rem] flex-col gap-2 rounded-[8px] border border-white/10 bg-white/10 p-6 text-zinc-100 shadow-md backdrop-blur-sm frosted-card"
    >
      <div className="flex items-center justify-between gap-4">
        <span className="font-medium opacity-70">{record.artist}</span>
        <span
          className="rounded-full px-2 py-0.5 text-[10px] font-extrabold uppercase text-black"
          style={{ backgroundColor: statusPillColor(record.status) }}
        >
          {record.status}
        </span>
      </div>
      <div className="text-xl font-semibold">{record.title}</div>
      <div className="flex flex-col font-anon text-xs uppercase">
        <span>{venueLine(record)}</span>
        <span>{record.formattedDate}</span>
        <span className="text-white">{record.formattedRevenue}</span>
      </div>
    </div>
  );
}
