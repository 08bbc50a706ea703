import { isNumber } from '@/lib/data/layer/eventSelection';
import type { EventRecord } from '@/lib/data/records';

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

export type Ref = 'deal' | 'project' | 'location';

// One reader per reference: each sees events of one shape, where a lookup by
// the reference's name would not.
const REF_ID: Record<Ref, (event: EventRecord) => unknown> = {
  deal: (event) => event.deal?.id,
  project: (event) => event.project?.id,
  location: (event) => event.location?.id,
};

// With `counted`, the events it refuses hold no reference: a service that
// counts some events of a range numbers theirs alone, without a copy of them.
export function refPositions(
  events: readonly EventRecord[],
  ref: Ref,
  counted?: (event: EventRecord) => boolean,
): RefPositions {
  const idOf = REF_ID[ref];
  const refIds = new Float64Array(events.length);
  let integers = true;
  let min = Infinity;
  let max = -Infinity;
  for (let i = 0; i < events.length; i += 1) {
    const event = events[i];
    const id = counted === undefined || counted(event) ? idOf(event) : undefined;
    if (!isNumber(id)) {
      refIds[i] = Number.NaN;
      continue;
    }
    refIds[i] = id;
    if (!Number.isInteger(id)) integers = false;
    if (id < min) min = id;
    if (id > max) max = id;
  }
  const span = max - min + 1;
  return integers && span <= TABLE_SLOTS_PER_EVENT * events.length + TABLE_SLOTS_ALWAYS_ALLOWED
    ? numberByTable(refIds, min, span)
    : numberByHash(refIds);
}

// An id as it is listed: -0 counts as 0, as in a Map; an id that fits 32 bits
// is written as one, so that the list holds small integers rather than boxed
// numbers that every lookup of the list would have to box again.
function asListedId(id: number): number {
  const small = id | 0;
  return small === id ? small : id;
}

// Plain loops over the ids: a year of events passes through here three times
// per service, and a callback per id would box every id it hands over.
function numberByTable(refIds: Float64Array, min: number, span: number): RefPositions {
  const slots = new Int32Array(Math.max(span, 0)); // position + 1; 0 while unseen
  const ids: number[] = [];
  const positions = new Int32Array(refIds.length);
  for (let i = 0; i < refIds.length; i += 1) {
    const id = refIds[i];
    if (Number.isNaN(id)) {
      positions[i] = -1;
      continue;
    }
    const slot = id - min;
    if (slots[slot] === 0) {
      ids.push(asListedId(id));
      slots[slot] = ids.length;
    }
    positions[i] = slots[slot] - 1;
  }
  return { ids, positions };
}

function numberByHash(refIds: Float64Array): RefPositions {
  const index = new Map<number, number>();
  const positions = new Int32Array(refIds.length);
  for (let i = 0; i < refIds.length; i += 1) {
    const id = refIds[i];
    if (Number.isNaN(id)) {
      positions[i] = -1;
      continue;
    }
    let position = index.get(id);
    if (position === undefined) {
      position = index.size;
      index.set(asListedId(id), position);
    }
    positions[i] = position;
  }
  return { ids: [...index.keys()], positions };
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
  ref: Ref,
  read: (ids: number[]) => Promise<T[]>,
  counted?: (event: EventRecord) => boolean,
): Promise<RefRecords<T>> {
  const refs = refPositions(events, ref, counted);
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

// The record of each id (the last one carrying it), or undefined. An answer
// of one record per id, in order (a warm cache's), is its own list.
export function recordsAt<T extends { id?: unknown }>(
  ids: readonly number[],
  records: readonly T[],
): (T | undefined)[] {
  if (records.length === ids.length && answersInOrder(ids, records)) return records as T[];
  const at: (T | undefined)[] = [];
  let next = 0;
  for (let i = 0; i < ids.length; i += 1) {
    if (next < records.length && records[next].id === ids[i]) {
      at.push(records[next]);
      next += 1;
    } else {
      at.push(undefined);
    }
  }
  return next === records.length ? at : recordsById(ids, records);
}

function recordsById<T extends { id?: unknown }>(ids: readonly number[], records: readonly T[]): (T | undefined)[] {
  const byId = new Map<unknown, T>();
  for (const record of records) byId.set(record.id, record);
  return ids.map((id) => byId.get(id));
}
