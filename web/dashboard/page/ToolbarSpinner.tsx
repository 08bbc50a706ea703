import { cn } from '@/shared/ui/cn';

export type ToolbarSpinnerSize = 'xs' | 'sm' | 'md' | 'lg' | 'xl';

const SIZE_CLASSES: Record<ToolbarSpinnerSize, string> = {
  xs: 'h-3 w-3 border',
  sm: 'h-4 w-4 border-2',
  md: 'h-8 w-8 border-4',
  lg: 'h-16 w-16 border-4',
  xl: 'h-20 w-20 border-[5px]',
};

export interface ToolbarSpinnerProps {
  size?: ToolbarSpinnerSize;
  className?: string;
}

// The dashboard's own slow ring: one turn every 6 seconds.
export function ToolbarSpinner({ size = 'md', className }: ToolbarSpinnerProps) {
  return (
    <span
      role="status"
      aria-label="Refreshing"
      className={cn(
        'inline-block animate-[spin_6s_linear_infinite] rounded-full border-zinc-700 border-t-transparent',
        SIZE_CLASSES[size],
        className,
      )}
    />
  );
}
