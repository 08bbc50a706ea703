'use client';

import { useCallback, useEffect, useRef, useState } from 'react';
import type { LensFilters } from '../framework/types';

export interface LensFilterState extends ChosenFilters {
  setDateRange(start: string | null, end: string | null): void;
  setStatuses(statuses: string[]): void;
}

// The three filters a user sets on a lens.
export interface ChosenFilters {
  startDate: string | null;
  endDate: string | null;
  statuses: string[];
}

function fromInitial(initial: LensFilters | undefined): ChosenFilters {
  return {
    startDate: initial?.startDate || null,
    endDate: initial?.endDate || null,
    statuses: [...(initial?.statuses ?? [])],
  };
}

// A lens view's filters, taken once when it mounts; every change is reported
// whole, so the stored copy always holds all three fields.
export function useLensFilterState(
  initialFilters: LensFilters | undefined,
  onFiltersChange?: (filters: LensFilters) => void,
): LensFilterState {
  const [filters, setFilters] = useState(() => fromInitial(initialFilters));
  // Two changes in one event must each see the other's result.
  const current = useRef(filters);
  const report = useRef(onFiltersChange);
  useEffect(() => {
    report.current = onFiltersChange;
  }, [onFiltersChange]);

  const apply = useCallback((next: ChosenFilters) => {
    current.current = next;
    setFilters(next);
    report.current?.({ startDate: next.startDate, endDate: next.endDate, statuses: next.statuses });
  }, []);

  const setDateRange = useCallback(
    (start: string | null, end: string | null) => apply({ ...current.current, startDate: start, endDate: end }),
    [apply],
  );
  const setStatuses = useCallback((statuses: string[]) => apply({ ...current.current, statuses }), [apply]);

  return { ...filters, setDateRange, setStatuses };
}
