import type { ReactNode } from 'react';

export interface ToolbarButtonProps {
  label: string;
  icon: ReactNode;
  showLabel?: boolean;
  onClick: () => void;
}

// An icon whose label shows only while the pointer is over the button.
export function ToolbarButton({ label, icon, showLabel = true, onClick }: ToolbarButtonProps) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className="group flex h-8 items-center gap-1.5 rounded-md px-2 text-white transition-colors hover:bg-white/10"
    >
      {icon}
      {showLabel && (
        <span className="hidden text-[10px] uppercase group-hover:inline group-focus-visible:inline">{label}</span>
      )}
    </button>
  );
}
