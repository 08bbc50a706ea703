export type SpinnerSize = 'xs' | 'sm' | 'md' | 'lg' | 'xl';

const SIZE_CLASSES: Record<SpinnerSize, string> = {
  xs: 'h-2 w-2 border-2',
  sm: 'h-4 w-4 border-2',
  md: 'h-8 w-8 border-4',
  lg: 'h-16 w-16 border-4',
  xl: 'h-20 w-20 border-[5px]',
};

export interface SpinnerProps {
  size?: SpinnerSize;
  className?: string;
  lightMode?: boolean;
}

export function Spinner({ size = 'md', className = '', lightMode = false }: SpinnerProps) {
  const colours = lightMode ? 'border-gray-200 border-t-gray-900' : 'border-white/20 border-t-white';
  return (
    <div
      role="status"
      aria-label="Loading"
      className={`animate-spin rounded-full ${SIZE_CLASSES[size]} ${colours} ${className}`.trim()}
    />
  );
}
