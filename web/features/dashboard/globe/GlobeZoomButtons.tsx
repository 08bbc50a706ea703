import { ZoomIn, ZoomOut } from 'lucide-react';
import type { ReactNode } from 'react';

interface GlobeZoomButtonsProps {
  canZoomIn: boolean;
  canZoomOut: boolean;
  onZoomIn: () => void;
  onZoomOut: () => void;
}

function ZoomButton({
  label,
  disabled,
  onClick,
  children,
}: {
  label: string;
  disabled: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      className="flex h-7 w-7 items-center justify-center rounded-[8px] bg-white/10 text-zinc-300 backdrop-blur-sm transition-colors enabled:hover:bg-white/20 enabled:hover:text-white disabled:opacity-30"
    >
      {children}
    </button>
  );
}

export function GlobeZoomButtons({ canZoomIn, canZoomOut, onZoomIn, onZoomOut }: GlobeZoomButtonsProps) {
  return (
    <div className="absolute top-3 right-3 z-10 flex flex-col gap-1">
      <ZoomButton label="Zoom in" disabled={!canZoomIn} onClick={onZoomIn}>
        <ZoomIn size={16} aria-hidden />
      </ZoomButton>
      <ZoomButton label="Zoom out" disabled={!canZoomOut} onClick={onZoomOut}>
        <ZoomOut size={16} aria-hidden />
      </ZoomButton>
    </div>
  );
}
