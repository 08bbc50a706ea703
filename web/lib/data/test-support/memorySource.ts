import { parseDateTime } from '../dates';
import type { DataFilters } from '../filters';
import type { DealRecord, EventRecord, ProjectRecord } from '../records';
import type { AgencySource } from '../layer/DataLayer';

// In-memory agency data behind the data layer's source interface, counting
// what it is asked and able to fail or hold its answers.
export function memorySource(data: { events?: EventRecord[]; deals?: DealRecord[]; projects?: ProjectRecord[] }) {
  const calls = {
    events: [] as DataFilters[],
    deals: [] as number[][],
    projects: [] as number[][],
    clearCache: 0,
    clearDataCache: 0,
  };
  const control = {
    failEvents: null as Error | null,
    failDeals: null as Error | null,
    failProjects: null as Error | null,
    hold: null as Promise<void> | null,
  };
  const byIds =
    <T extends { id?: unknown }>(records: T[] = []) =>
    (ids: readonly number[]) =>
      ids.map((id) => records.find((r) => r.id === id) ?? null);
  const answer = async <T>(failure: Error | null, value: () => T): Promise<T> => {
    if (control.hold) await control.hold;
    if (failure) throw failure;
    return value();
  };

  const source: AgencySource = {
    getEvents: (filters) => {
      calls.events.push(filters!);
      const from = parseDateTime(filters!.start!.value)!;
      const to = parseDateTime(filters!.end!.value)!;
      return answer(control.failEvents, () =>
        (data.events ?? []).filter((e) => {
          const start = parseDateTime(e.start);
          return start !== null && start >= from && start <= to;
        }),
      );
    },
    getDealsByIds: (ids) => (calls.deals.push([...ids]), answer(control.failDeals, () => byIds(data.deals)(ids))),
    getProjectsByIds: (ids) => (
      calls.projects.push([...ids]),
      answer(control.failProjects, () => byIds(data.projects)(ids))
    ),
    getLocationsByIds: async (ids) => ids.map(() => null),
    getInvoicesByIds: async (ids) => ids.map(() => null),
    getContactsByIds: async (ids) => ids.map(() => null),
    clearCache: () => void (calls.clearCache += 1),
    clearDataCache: () => void (calls.clearDataCache += 1),
  };
  return { source, calls, control };
}

export function gate() {
  let open!: () => void;
  const promise = new Promise<void>((resolve) => (open = resolve));
  return { promise, open };
}
