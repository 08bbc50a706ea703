'use client';

import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { cn } from '@/ui/cn';
import { DateRangeFilter } from './DateRangeFilter';
import { EditableTitle } from './EditableTitle';
import { FilterSummary } from './FilterSummary';
import { HeaderActions, type FilterPanel } from './HeaderActions';
import { StatusFilter } from './StatusFilter';

export interface LensHeaderProps {
  title: string;
  editableTitle?: boolean;
  onTitleSubmit?: (title: string) => void;
  onRemove?: () => void;
  showFilters?: boolean;
  startDate?: string | null;
  endDate?: string | null;
  selectedStatuses?: string[];
  onDateRangeChange?: (start: string | null, end: string | null) => void;
  onStatusChange?: (statuses: string[]) => void;
  className?: string;
  onFiltersOpen?: (open: boolean) => void;
}

const NO_STATUSES: string[] = [];
const PANEL_LABELS: Record<FilterPanel, string> = { date: 'Date range', status: 'Deal status' };
const PANEL_CLASSES =
  'absolute inset-x-2 top-2 z-20 min-h-40 rounded-lg border border-white/10 bg-zinc-900/80 p-4 shadow-lg backdrop-blur-md frosted-panel';

export function LensHeader({
  title,
  editableTitle = false,
  onTitleSubmit,
  onRemove,
  showFilters = false,
  startDate,
  endDate,
  selectedStatuses = NO_STATUSES,
  onDateRangeChange,
  onStatusChange,
  className,
  onFiltersOpen,
}: LensHeaderProps) {
  const [openPanel, setOpenPanel] = useState<FilterPanel | null>(null);
  const toggles = useRef<Partial<Record<FilterPanel, HTMLButtonElement | null>>>({});
  const panelRef = useRef<HTMLDivElement>(null);
  const panelId = useId();

  // An opened panel takes the keyboard focus, so its fields follow in tab order.
  useEffect(() => {
    if (openPanel) panelRef.current?.querySelector<HTMLElement>('input, button')?.focus();
  }, [openPanel]);

  const togglePanel = (panel: FilterPanel) => {
    const opening = openPanel !== panel;
    setOpenPanel(opening ? panel : null);
    onFiltersOpen?.(opening);
  };

  // A panel closed by its own buttons is reported too, so a view that reacts
  // to open panels is not left believing one is still open. Focus that was in
  // the panel goes back to the button that opened it.
  const closePanel = (returnFocus = panelRef.current?.contains(document.activeElement) ?? false) => {
    if (returnFocus && openPanel) toggles.current[openPanel]?.focus();
    setOpenPanel(null);
    onFiltersOpen?.(false);
  };

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    closePanel(true);
  };

  return (
    <div
      className={cn('relative flex flex-col gap-1 px-4 pt-4', className)}
      onKeyDown={openPanel ? closeOnEscape : undefined}
    >
      <div className="flex items-center justify-between gap-2">
        <EditableTitle title={title} editable={editableTitle} onSubmit={onTitleSubmit} />
        <HeaderActions
          showFilters={showFilters}
          openPanel={openPanel}
          dateActive={Boolean(startDate || endDate)}
          statusActive={selectedStatuses.length > 0}
          onTogglePanel={togglePanel}
          onRemove={onRemove}
          panelId={panelId}
          registerToggle={(panel, button) => {
            toggles.current[panel] = button;
          }}
        />
      </div>
      <FilterSummary startDate={startDate} endDate={endDate} statuses={selectedStatuses} />
      {openPanel && (
        <div ref={panelRef} id={panelId} role="group" aria-label={PANEL_LABELS[openPanel]} className={PANEL_CLASSES}>
          {openPanel === 'date' ? (
            <DateRangeFilter
              startDate={startDate ?? null}
              endDate={endDate ?? null}
              onDateRangeChange={(start, end) => onDateRangeChange?.(start, end)}
              onClose={() => closePanel()}
            />
          ) : (
            <StatusFilter
              selectedStatuses={selectedStatuses}
              onChange={(statuses) => onStatusChange?.(statuses)}
              onClose={() => closePanel()}
            />
          )}
        </div>
      )}
    </div>
  );
}
