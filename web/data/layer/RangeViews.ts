import { localDayBound } from '../dates';
import type { EventRecord } from '../records';
import type { MonthEvents } from './MonthEvents';

// The events of a range before the archived-project and status filters:
// repeats dropped, days of the range kept, with each event's project id and
// lower-cased status alongside.
export interface RangeView {
  readonly months: readonly MonthEvents[];
  readonly events: EventRecord[];
  readonly projectIds: (number | undefined)[];
  readonly statuses: (string | undefined)[];
  // Numeric project ids, in order of first appearance.
  readonly distinctProjectIds: number[];
}

// Views are built from the cached months and rebuilt as soon as one of them
// is replaced; the few most recent ranges are kept.
const KEPT_VIEWS = 16;

export class RangeViews {
  private views = new Map<string, RangeView>();

  get(months: readonly MonthEvents[], startDate: string | null, endDate: string | null, zone: string): RangeView {
    const key = `${zone}|${startDate ?? ''}|${endDate ?? ''}`;
    let view = this.views.get(key);
    this.views.delete(key);
    if (!view || !sameMonths(view.months, months)) view = buildView(months, startDate, endDate, zone);
    this.views.set(key, view);
    if (this.views.size > KEPT_VIEWS) this.views.delete(this.views.keys().next().value!);
    return view;
  }

  clear(): void {
    this.views = new Map();
  }
}

function sameMonths(a: readonly MonthEvents[], b: readonly MonthEvents[]): boolean {
  return a.length === b.length && a.every((month, i) => month === b[i]);
}

// The first event of each numeric id is kept (events without one all stay);
// with a bound given, events starting outside local midnight of the start date
// to local 23:59:59 of the end date, or whose start cannot be read, go.
function buildView(months: readonly MonthEvents[], startDate: string | null, endDate: string | null, zone: string): RangeView {
  const byDate = Boolean(startDate || endDate);
  const from = startDate ? (localDayBound(startDate, false)?.getTime() ?? null) : null;
  const to = endDate ? (localDayBound(endDate, true)?.getTime() ?? null) : null;
  const seen = new Set<number>();
  const distinct = new Set<number>();
  const events: EventRecord[] = [];
  const projectIds: (number | undefined)[] = [];
  const statuses: (string | undefined)[] = [];

  for (const month of months) {
    const starts = byDate ? month.startTimes(zone) : null;
    month.events.forEach((event, i) => {
      const id = month.ids[i];
      if (id !== undefined) {
        if (seen.has(id)) return;
        seen.add(id);
      }
      if (starts) {
        const start = starts[i];
        if (Number.isNaN(start) || (from !== null && start < from) || (to !== null && start > to)) return;
      }
      const projectId = month.projectIds[i];
      events.push(event);
      projectIds.push(projectId);
      statuses.push(month.statuses[i]);
      if (projectId !== undefined) distinct.add(projectId);
    });
  }
  return { months, events, projectIds, statuses, distinctProjectIds: [...distinct] };
}

// The view's events whose project is active (every event when `active` is
// null) and whose status is wanted (every status when none is).
export function selectEvents(view: RangeView, active: ReadonlySet<unknown> | null, wanted: ReadonlySet<string>): EventRecord[] {
  if (active === null && wanted.size === 0) return view.events.slice();
  const selected: EventRecord[] = [];
  view.events.forEach((event, i) => {
    if (active !== null && !active.has(view.projectIds[i])) return;
    if (wanted.size > 0 && !wanted.has(view.statuses[i]!)) return;
    selected.push(event);
  });
  return selected;
}
