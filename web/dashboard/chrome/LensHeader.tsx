'use client';

import { useState } from 'react';
import { cn } from '@/shared/ui/cn';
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
const PANEL_CLASSES =
  'absolute inset-x-2 top-2 z-20 min-h-40 rounded-lg border border-white/10 bg-zinc-900/80 p-4 shadow-lg backdrop-blur-md';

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

  const togglePanel = (panel: FilterPanel) => {
    const opening = openPanel !== panel;
    setOpenPanel(opening ? panel : null);
    onFiltersOpen?.(opening);
  };

  // A panel closed by its own buttons is reported too, so a view that reacts
  // to open panels is not left believing one is still open.
  const closePanel = () => {
    setOpenPanel(null);
    onFiltersOpen?.(false);
  };

  return (
    <div className={cn('relative flex flex-col gap-1 px-4 pt-4', className)}>
      <div className="flex items-center justify-between gap-2">
        <EditableTitle title={title} editable={editableTitle} onSubmit={onTitleSubmit} />
        <HeaderActions
          showFilters={showFilters}
          openPanel={openPanel}
          dateActive={Boolean(startDate || endDate)}
          statusActive={selectedStatuses.length > 0}
          onTogglePanel={togglePanel}
          onRemove={onRemove}
        />
      </div>
      <FilterSummary startDate={startDate} endDate={endDate} statuses={selectedStatuses} />
      {openPanel === 'date' && (
        <div className={PANEL_CLASSES}>
          <DateRangeFilter
            startDate={startDate ?? null}
            endDate={endDate ?? null}
            onDateRangeChange={(start, end) => onDateRangeChange?.(start, end)}
            onClose={closePanel}
          />
        </div>
      )}
      {openPanel === 'status' && (
        <div className={PANEL_CLASSES}>
          <StatusFilter
            selectedStatuses={selectedStatuses}
            onChange={(statuses) => onStatusChange?.(statuses)}
            onClose={closePanel}
          />
        </div>
      )}
    </div>
  );
}
