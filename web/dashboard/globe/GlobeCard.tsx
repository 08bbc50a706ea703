import type { GlobeCardRecord } from './globeTypes';
import { statusPillColor } from './statusPillColor';

export function venueLine(record: GlobeCardRecord): string {
  return [record.venue, record.city, record.country].filter((part) => part).join(', ');
}

// The hovered event's card, over the bottom-left corner of the globe; the
// pointer passes through it to the canvas.
export function GlobeCard({ record }: { record: GlobeCardRecord }) {
  return (
    <div
      data-testid="globe-card"
      className="pointer-events-none absolute bottom-0 left-0 z-50 flex min-w-[21rem] flex-col gap-2 rounded-[8px] border border-white/10 bg-white/10 p-6 text-zinc-100 shadow-md backdrop-blur-sm frosted-card"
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
