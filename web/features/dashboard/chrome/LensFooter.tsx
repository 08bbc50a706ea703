import { cn } from '@/ui/cn';

export interface LensFooterProps {
  isCached: boolean;
  cachedAt: string;
  periodMonths?: string[];
  className?: string;
  contributedBy?: string;
}

// Shown only once the lens has a stored result to date.
export function LensFooter({ isCached, cachedAt, periodMonths = [], className, contributedBy }: LensFooterProps) {
  if (!isCached) return null;
  return (
    <div
      className={cn(
        'flex flex-col gap-1 border-t border-white/10 px-8 py-4 font-anon text-[10px] uppercase',
        className,
      )}
    >
      {periodMonths.length > 0 && <p className="text-white">{`DATASET: ${periodMonths.join(', ')}`}</p>}
      <p className="text-zinc-400">{`Last data retrieved at ${cachedAt}`}</p>
      {contributedBy && (
        <p className="text-zinc-400">
          Lens contributed by <span className="text-blue-400">{contributedBy}</span>
        </p>
      )}
    </div>
  );
}
