import { localDayBound, parseDateTime } from '../dates';
import type { EventRecord } from '../records';

// A finite number when the value is one or is a text that reads as one.
export function readsAsNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}

export function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

// The first event of each numeric id; events without a numeric id all stay.
export function dropRepeatedEvents(events: readonly EventRecord[]): EventRecord[] {
  const seen = new Set<number>();
  return events.filter((event) => {
    const id = readsAsNumber(event.id);
    if (id === undefined) return true;
    if (seen.has(id)) return false;
    seen.add(id);
    return true;
  });
}

// Events starting from local midnight of the start date to local 23:59:59 of
// the end date; an event whose start cannot be read is dropped.
export function eventsWithinDates(
  events: readonly EventRecord[],
  startDate: string | null,
  endDate: string | null,
): EventRecord[] {
  const from = startDate ? localDayBound(startDate, false) : null;
  const to = endDate ? localDayBound(endDate, true) : null;
  return events.filter((event) => {
    const start = parseDateTime(event.start);
    if (!start) return false;
    if (from && start < from) return false;
    if (to && start > to) return false;
    return true;
  });
}

export function projectIdOf(event: EventRecord): number | undefined {
  const id = event.project?.id;
  return isNumber(id) ? id : undefined;
}

export function eventsWithStatus(events: readonly EventRecord[], statuses?: readonly string[] | null): EventRecord[] {
  const wanted = new Set((statuses ?? []).filter((s) => typeof s === 'string' && s !== '').map((s) => s.toLowerCase()));
  if (wanted.size === 0) return [...events];
  return events.filter((event) => typeof event.status === 'string' && event.status !== '' && wanted.has(event.status.toLowerCase()));
}
