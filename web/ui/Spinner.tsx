export type SpinnerSize = 'xs' | 'sm' | 'md' | 'lg' | 'xl';

const SIZE_CLASSES: Record<SpinnerSize, string> = {
  xs: 'h-2 w-2 border-2',
  sm: 'h-4 w-4 border-2',
  md: 'h-8 w-8 border-4',
  lg: 'h-16 w-16 border-4',
  xl: 'h-20 w-20 border-[5px]',
};

export interface SpinningRingProps {
  // Diameter and ring width.
  sizeClassName: string;
  // The ring and its top arc.
  colourClassName: string;
  // One turn a second unless another pace is given.
  turnClassName?: string;
  label?: string;
  className?: string;
}

// The one loading ring of the front end; its users differ only in size,
// colours and pace. `className` is appended last, unchanged.
export function SpinningRing({
  sizeClassName,
  colourClassName,
  turnClassName = 'animate-spin',
  label = 'Loading',
  className = '',
}: SpinningRingProps) {
  return (
    <span
      role="status"
      aria-label={label}
      className={`inline-block rounded-full ${turnClassName} ${sizeClassName} ${colourClassName} ${className}`.trim()}
    />
  );
}

export interface SpinnerProps {
  size?: SpinnerSize;
  className?: string;
  lightMode?: boolean;
}

export function Spinner({ size = 'md', className = '', lightMode = false }: SpinnerProps) {
  const colours = lightMode ? 'border-gray-200 border-t-gray-900' : 'border-white/20 border-t-white';
  return <SpinningRing sizeClassName={SIZE_CLASSES[size]} colourClassName={colours} className={className} />;
}
