import { cn } from '@/ui/cn';
import { statusMarkClass } from './statusOptions';

// The coloured swatch of one event status.
export function StatusMark({ status, className }: { status: string; className?: string }) {
  return (
    <span
      data-status={status}
      className={cn('inline-block h-2.5 w-2.5 shrink-0 rounded-sm', statusMarkClass(status), className)}
    />
  );
}
