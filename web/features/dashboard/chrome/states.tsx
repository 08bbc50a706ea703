import { CloudDownload, Ghost, RotateCw, TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import { cn } from '@/ui/cn';

// The square box that stands in for a lens's body, under its header, while
// the lens has nothing to show.
function StateBox({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <div
      className={cn(
        'flex aspect-square w-full flex-col items-center justify-center gap-3 rounded-lg bg-transparent p-8 text-center font-anon text-[10px] uppercase',
        className,
      )}
    >
      {children}
    </div>
  );
}

export function NoDataState({ className }: { className?: string }) {
  return (
    <StateBox className={cn('text-zinc-400', className)}>
      <Ghost size={24} aria-hidden />
      <p>No data available</p>
    </StateBox>
  );
}

export interface ErrorStateProps {
  className?: string;
  message?: string | null;
  details?: string | null;
  onRetry?: () => void;
}

export function ErrorState({ className, message, details, onRetry }: ErrorStateProps) {
  return (
    <StateBox className={className}>
      <TriangleAlert size={24} className="text-red-400" aria-hidden />
      {/* Announced when a lens fails; the Retry button stays outside the alert. */}
      <div role="alert" className="flex flex-col items-center gap-3">
        <p className="text-xs uppercase text-zinc-300">{message || 'Failed to load data'}</p>
        {details && <p className="max-w-[200px] text-center font-mono text-[10px] text-zinc-400">{details}</p>}
      </div>
      {onRetry && (
        <button
          type="button"
          onClick={onRetry}
          className="flex items-center gap-2 rounded-md border border-white/10 px-3 py-1.5 uppercase text-zinc-300 transition-colors hover:bg-white/10 hover:text-white"
        >
          <RotateCw className="h-3 w-3" aria-hidden />
          Retry
        </button>
      )}
    </StateBox>
  );
}

export function LoadingState({ className }: { className?: string }) {
  return (
    <StateBox className={className}>
      {/* Only the icon pulses: the text would fall below a readable contrast at the pulse's low. */}
      <div role="status" className="flex flex-col items-center gap-3 text-blue-400">
        <CloudDownload className="h-4 w-4 animate-pulse" aria-hidden />
        <p>Loading data</p>
      </div>
    </StateBox>
  );
}
