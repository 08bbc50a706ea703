import { formatLongDate } from '../analytics/formatters';
import { StatusMark } from './StatusMark';

interface FilterSummaryProps {
  startDate?: string | null;
  endDate?: string | null;
  statuses: string[];
}

// The applied filters under the title; a single date bound is not shown here.
export function FilterSummary({ startDate, endDate, statuses }: FilterSummaryProps) {
  const bothDates = Boolean(startDate && endDate);
  if (statuses.length === 0 && !bothDates) return null;
  return (
    <div className="flex flex-wrap items-center gap-2 font-anon text-[10px] uppercase text-zinc-400">
      <span>Deal Status</span>
      {statuses.length > 0 && (
        <span className="flex items-center gap-1">
          {statuses.map((status) => (
            <StatusMark key={status} status={status} />
          ))}
        </span>
      )}
      {bothDates && <span>{`${formatLongDate(startDate!)} - ${formatLongDate(endDate!)}`}</span>}
    </div>
  );
}
