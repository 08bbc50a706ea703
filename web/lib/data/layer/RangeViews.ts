import { localDayBound, type MonthKey } from '../dates';
import type { EventRecord } from '../records';
import { isNumber } from './eventSelection';
import type { MonthEvents } from './MonthEvents';

// The events of a range before the archived-project and status filters:
// repeats dropped, days of the range kept, with each event's project id,
// lower-cased status and the local month of its start alongside.
export interface RangeView {
  readonly months: readonly MonthEvents[];
  readonly events: EventRecord[];
  readonly projectIds: (number | undefined)[];
  readonly statuses: (string | undefined)[];
  readonly monthKeys: (MonthKey | null)[];
  // Numeric project ids, in order of first appearance.
  readonly distinctProjectIds: number[];
}

// Events picked from a view, each with the local month of its start (null
// when the start cannot be read).
export interface EventsWithMonthKeys {
  events: EventRecord[];
  monthKeys: (MonthKey | null)[];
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
function buildView(
  months: readonly MonthEvents[],
  startDate: string | null,
  endDate: string | null,
  zone: string,
): RangeView {
  const byDate = Boolean(startDate || endDate);
  const from = startDate ? (localDayBound(startDate, false)?.getTime() ?? null) : null;
  const to = endDate ? (localDayBound(endDate, true)?.getTime() ?? null) : null;
  const seen = new Set<number>();
  const distinct = new Set<number>();
  const events: EventRecord[] = [];
  const projectIds: (number | undefined)[] = [];
  const statuses: (string | undefined)[] = [];
  const monthKeys: (MonthKey | null)[] = [];

  for (const month of months) {
    const starts = byDate ? month.startTimes(zone) : null;
    const startMonths = month.startMonths(zone);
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
      monthKeys.push(startMonths[i]);
      if (projectId !== undefined) distinct.add(projectId);
    });
  }
  return { months, events, projectIds, statuses, monthKeys, distinctProjectIds: [...distinct] };
}

// Whether the view's event at a position has an active project (every
// project counts when `active` is null) and a wanted status (every status
// when none is); null when every event has.
function keeper(
  view: RangeView,
  active: ReadonlySet<unknown> | null,
  wanted: ReadonlySet<string>,
): ((i: number) => boolean) | null {
  if (active === null && wanted.size === 0) return null;
  return (i) =>
    (active === null || active.has(view.projectIds[i])) && (wanted.size === 0 || wanted.has(view.statuses[i]!));
}

// The view's events whose project is active and whose status is wanted.
export function selectEvents(
  view: RangeView,
  active: ReadonlySet<unknown> | null,
  wanted: ReadonlySet<string>,
): EventRecord[] {
  const keep = keeper(view, active, wanted);
  if (keep === null) return view.events.slice();
  const events: EventRecord[] = [];
  for (let i = 0; i < view.events.length; i += 1) if (keep(i)) events.push(view.events[i]);
  return events;
}

// The same events with the month of each one's start; kept apart so that
// reads without months do not pay for them.
export function selectEventsWithMonthKeys(
  view: RangeView,
  active: ReadonlySet<unknown> | null,
  wanted: ReadonlySet<string>,
): EventsWithMonthKeys {
  const keep = keeper(view, active, wanted);
  if (keep === null) return { events: view.events.slice(), monthKeys: view.monthKeys.slice() };
  const events: EventRecord[] = [];
  const monthKeys: (MonthKey | null)[] = [];
  for (let i = 0; i < view.events.length; i += 1) {
    if (!keep(i)) continue;
    events.push(view.events[i]);
    monthKeys.push(view.monthKeys[i]);
  }
  return { events, monthKeys };
}

// Distinct numeric ids of one reference of the view's events that have a
// wanted status (every event when none is wanted), of active events alone
// when asked, in order of first appearance. A location id of 0 stands for none.
export function refIdsOf(
  view: RangeView,
  wanted: ReadonlySet<string>,
  activeOnly: boolean,
  ref: 'deal' | 'location',
): number[] {
  const ids = new Set<number>();
  for (let i = 0; i < view.events.length; i += 1) {
    if (wanted.size > 0 && !wanted.has(view.statuses[i]!)) continue;
    const event = view.events[i];
    if (activeOnly && event.active !== true) continue;
    const id = ref === 'deal' ? event.deal?.id : event.location?.id;
    if (isNumber(id) && !(ref === 'location' && id === 0)) ids.add(id);
  }
  return [...ids];
}
