import { SpinningRing } from '@/ui/Spinner';
import { cn } from '@/ui/cn';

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

// The dashboard's own slow ring: one turn every 6 seconds. Its classes take
// the place of the default colours (the Refresh button's is white).
export function ToolbarSpinner({ size = 'md', className }: ToolbarSpinnerProps) {
  return (
    <SpinningRing
      label="Refreshing"
      turnClassName="animate-[spin_6s_linear_infinite]"
      sizeClassName={SIZE_CLASSES[size]}
      colourClassName={cn('border-zinc-700 border-t-transparent', className)}
    />
  );
}
