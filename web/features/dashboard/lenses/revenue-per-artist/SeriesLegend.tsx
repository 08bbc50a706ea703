export interface LegendItem {
  name: string;
  color: string;
}

export function SeriesLegend({ items }: { items: LegendItem[] }) {
  return (
    <ul className="flex flex-wrap items-center gap-x-4 gap-y-2">
      {items.map((item, index) => (
        <li key={`${item.name}-${index}`} className="flex items-center gap-2 text-[10px] text-white">
          <span aria-hidden className="h-4 w-2 rounded-sm" style={{ backgroundColor: item.color }} />
          {item.name}
        </li>
      ))}
    </ul>
  );
}
