export interface TotalsBarProps {
  caption: string;
  amount: string;
  widthPercent: number;
}

export function TotalsBar({ caption, amount, widthPercent }: TotalsBarProps) {
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-baseline justify-between font-anon text-[10px] uppercase text-zinc-400">
        <span>{caption}</span>
        <span className="text-white">{amount}</span>
      </div>
      <div className="h-2 w-full overflow-hidden rounded-full bg-white/5">
        <div
          data-testid="totals-bar-fill"
          className="h-full rounded-full bg-linear-to-r from-[#2B99FF] to-[#FA3BA0] transition-[width] duration-700 ease-out"
          style={{ width: `${widthPercent}%` }}
        />
      </div>
    </div>
  );
}
