import { isNumber } from '@/data/layer/eventSelection';
import type { EventRecord } from '@/data/records';

// A year of events holds tens of thousands of references, and hashing each of
// them once more per step costs more than the whole range read: references
// are numbered once, and found records are matched to them by position.

export interface RefPositions {
  // Distinct numeric ids of the reference, in order of first appearance.
  ids: number[];
  // For each event, the position of its id in `ids`; -1 when it has none.
  positions: Int32Array;
}

export function refPositions(events: readonly EventRecord[], ref: 'deal' | 'project' | 'location'): RefPositions {
  const index = new Map<number, number>();
  const positions = new Int32Array(events.length);
  events.forEach((event, i) => {
    const id = event[ref]?.id;
    if (!isNumber(id)) {
      positions[i] = -1;
      return;
    }
    let position = index.get(id);
    if (position === undefined) {
      position = index.size;
      index.set(id, position);
    }
    positions[i] = position;
  });
  return { ids: [...index.keys()], positions };
}

// Whether the records answer distinct ids in the order they were asked, each
// id at most once, as the data layer answers: then no two records share an id.
export function answersInOrder(ids: readonly number[], records: readonly { id?: unknown }[]): boolean {
  let next = 0;
  for (const record of records) {
    while (next < ids.length && ids[next] !== record.id) next += 1;
    if (next === ids.length) return false;
    next += 1;
  }
  return true;
}

// The record of each id (the last one carrying it), or undefined.
export function recordsAt<T extends { id?: unknown }>(ids: readonly number[], records: readonly T[]): (T | undefined)[] {
  const at: (T | undefined)[] = new Array(ids.length).fill(undefined);
  let next = 0;
  for (const record of records) {
    while (next < ids.length && ids[next] !== record.id) next += 1;
    if (next === ids.length) return recordsById(ids, records);
    at[next] = record;
    next += 1;
  }
  return at;
}

function recordsById<T extends { id?: unknown }>(ids: readonly number[], records: readonly T[]): (T | undefined)[] {
  const byId = new Map<unknown, T>();
  for (const record of records) byId.set(record.id, record);
  return ids.map((id) => byId.get(id));
}
