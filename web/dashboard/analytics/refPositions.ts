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

// Record ids are mostly handed out in sequence, so the ids of a range tend to
// fill a narrow span: then a table indexed by id, of a few slots per event,
// stands in for hashing every id.
const TABLE_SLOTS_PER_EVENT = 4;
const TABLE_SLOTS_ALWAYS_ALLOWED = 1024;

export function refPositions(events: readonly EventRecord[], ref: 'deal' | 'project' | 'location'): RefPositions {
  const refIds = new Float64Array(events.length);
  let integers = true;
  let min = Infinity;
  let max = -Infinity;
  events.forEach((event, i) => {
    const id = event[ref]?.id;
    if (!isNumber(id)) {
      refIds[i] = Number.NaN;
      return;
    }
    refIds[i] = id;
    if (!Number.isInteger(id)) integers = false;
    if (id < min) min = id;
    if (id > max) max = id;
  });
  const span = max - min + 1;
  return integers && span <= TABLE_SLOTS_PER_EVENT * events.length + TABLE_SLOTS_ALWAYS_ALLOWED
    ? numberByTable(refIds, min, span)
    : numberByHash(refIds);
}

function numberByTable(refIds: Float64Array, min: number, span: number): RefPositions {
  const slots = new Int32Array(Math.max(span, 0)); // position + 1; 0 while unseen
  const ids: number[] = [];
  const positions = numbered(refIds, (id) => {
    const slot = id - min;
    if (slots[slot] === 0) {
      ids.push(id + 0); // -0 counts as 0, as in a Map
      slots[slot] = ids.length;
    }
    return slots[slot] - 1;
  });
  return { ids, positions };
}

function numberByHash(refIds: Float64Array): RefPositions {
  const index = new Map<number, number>();
  const positions = numbered(refIds, (id) => {
    let position = index.get(id);
    if (position === undefined) {
      position = index.size;
      index.set(id, position);
    }
    return position;
  });
  return { ids: [...index.keys()], positions };
}

// The position of each id (NaN where there is none: -1).
function numbered(refIds: Float64Array, positionOf: (id: number) => number): Int32Array {
  const positions = new Int32Array(refIds.length);
  refIds.forEach((id, i) => {
    positions[i] = Number.isNaN(id) ? -1 : positionOf(id);
  });
  return positions;
}

// The records behind one reference of the events: each distinct id asked
// once, the answers matched to the events by position.
export interface RefRecords<T> extends RefPositions {
  // The answer as read.
  found: T[];
  // The record of each id of `ids` (the last one carrying it), or undefined.
  records: (T | undefined)[];
}

export async function readRefRecords<T extends { id?: unknown }>(
  events: readonly EventRecord[],
  ref: 'deal' | 'project' | 'location',
  read: (ids: number[]) => Promise<T[]>,
): Promise<RefRecords<T>> {
  const refs = refPositions(events, ref);
  const found = await read(refs.ids);
  return { ...refs, found, records: recordsAt(refs.ids, found) };
}

// The record behind the event at an index, or undefined.
export function recordOf<T>(refs: RefRecords<T>, index: number): T | undefined {
  const position = refs.positions[index];
  return position < 0 ? undefined : refs.records[position];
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
