'use client';

import { Receipt, SlidersHorizontal, Trash } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '@/ui/cn';
import { HINT_TEXTS, hintOffset, type HintTarget } from './hintOffset';

export type FilterPanel = 'date' | 'status';

interface HeaderActionsProps {
  showFilters: boolean;
  openPanel: FilterPanel | null;
  dateActive: boolean;
  statusActive: boolean;
  onTogglePanel: (panel: FilterPanel) => void;
  onRemove?: () => void;
  // The id of the open filter panel, and where the panels' buttons are handed
  // so that a closing panel can give the focus back.
  panelId?: string;
  registerToggle?: (panel: FilterPanel, button: HTMLButtonElement | null) => void;
}

const BUTTON_CLASSES = 'header-icon text-zinc-400 hover:text-white';
const ACTIVE_CLASSES = 'bg-black/40 text-blue-400 hover:text-blue-400';

// The header's right-hand buttons with a hint above them naming the one under the pointer.
export function HeaderActions({
  showFilters,
  openPanel,
  dateActive,
  statusActive,
  onTogglePanel,
  onRemove,
  panelId,
  registerToggle,
}: HeaderActionsProps) {
  const [hint, setHint] = useState<HintTarget | null>(null);
  const [offset, setOffset] = useState(0);
  const clusterRef = useRef<HTMLDivElement>(null);
  const labelRef = useRef<HTMLSpanElement>(null);
  const buttonRefs = useRef<Partial<Record<HintTarget, HTMLButtonElement | null>>>({});

  // The label's width is known only once it shows the new text.
  useLayoutEffect(() => {
    const cluster = clusterRef.current;
    const button = hint && buttonRefs.current[hint];
    const label = labelRef.current;
    if (!hint || !cluster || !button || !label) return;
    const clusterBox = cluster.getBoundingClientRect();
    const buttonBox = button.getBoundingClientRect();
    setOffset(
      hintOffset(
        hint,
        { left: buttonBox.left - clusterBox.left, width: buttonBox.width },
        label.offsetWidth,
        clusterBox.width,
      ),
    );
  }, [hint]);

  const leave = () => {
    setHint(null);
    setOffset(0);
  };

  const actionButton = (
    target: HintTarget,
    label: string,
    icon: ReactNode,
    onClick: () => void,
    extra?: { active?: boolean; expanded?: boolean },
  ) => (
    <button
      ref={(element) => {
        buttonRefs.current[target] = element;
        if (target !== 'remove') registerToggle?.(target, element);
      }}
      type="button"
      aria-label={label}
      aria-expanded={extra?.expanded}
      aria-controls={extra?.expanded ? panelId : undefined}
      onClick={onClick}
      onMouseEnter={() => setHint(target)}
      // The hint names the focused button too, for the keyboard.
      onFocus={() => setHint(target)}
      className={cn(BUTTON_CLASSES, extra?.active && ACTIVE_CLASSES)}
    >
      {icon}
    </button>
  );

  return (
    <div
      ref={clusterRef}
      className="relative flex shrink-0 items-center gap-1"
      onMouseLeave={leave}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) leave();
      }}
    >
      {hint && (
        <span
          ref={labelRef}
          role="tooltip"
          style={{ transform: `translateX(${offset}px)` }}
          className="pointer-events-none absolute bottom-full left-0 mb-1 whitespace-nowrap font-anon text-[10px] text-zinc-400 transition-transform duration-200 ease-out"
        >
          {HINT_TEXTS[hint]}
        </span>
      )}
      {showFilters && (
        <>
          {actionButton('date', 'date range', <SlidersHorizontal className="h-4 w-4" />, () => onTogglePanel('date'), {
            active: dateActive,
            expanded: openPanel === 'date',
          })}
          {actionButton('status', 'deal status', <Receipt className="h-4 w-4" />, () => onTogglePanel('status'), {
            active: statusActive,
            expanded: openPanel === 'status',
          })}
        </>
      )}
      {onRemove && actionButton('remove', 'Remove lens', <Trash className="h-4 w-4" />, onRemove)}
    </div>
  );
}
