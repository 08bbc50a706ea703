import { FAILURE_THROTTLE_MS, isFresh, isThrottled, THROTTLED_MESSAGE } from './freshness';

export type ReadByIds<T> = (ids: number[]) => Promise<(T | null)[]>;

interface Entry<T> {
  record: T;
  fetchedAt: number;
}

// The cache of one record kind by id: fresh entries, reads under way shared
// per id, and a short throttle on ids whose read failed.
export class RecordCache<T> {
  private entries = new Map<number, Entry<T>>();
  private underWay = new Map<number, Promise<T | null>>();
  private throttledUntil = new Map<number, number>();
  // Reads started before a clear answer their own callers but neither refill
  // the cache nor throttle, and later callers start afresh.
  private generation = 0;

  constructor(private readonly read: ReadByIds<T>) {}

  // Found records in input order (repeats answered twice); ids that do not
  // exist are left out. Fails when the read fails, and while an id whose read
  // failed is throttled: leaving it out would pass for "no such record".
  async get(ids: readonly number[]): Promise<T[]> {
    const now = Date.now();
    const toRead: number[] = [];
    for (const id of new Set(ids)) {
      if (isFresh(this.entries.get(id), now) || this.underWay.has(id)) continue;
      if (isThrottled(this.throttledUntil.get(id), now)) throw new Error(THROTTLED_MESSAGE);
      toRead.push(id);
    }
    if (toRead.length > 0) this.startRead(toRead);

    const answers = ids.map((id) => {
      const entry = this.entries.get(id);
      if (isFresh(entry, now)) return entry.record;
      return this.underWay.get(id) ?? null;
    });
    const records = await Promise.all(answers);
    return records.filter((record): record is Awaited<T> => record !== null) as T[];
  }

  clear(): void {
    this.generation += 1;
    this.entries = new Map();
    this.underWay = new Map();
    this.throttledUntil = new Map();
  }

  private startRead(ids: number[]): void {
    const generation = this.generation;
    const current = () => generation === this.generation;
    const settled = this.read(ids).then(
      (records) => {
        const fetchedAt = Date.now();
        const byId = new Map<number, T | null>();
        ids.forEach((id, i) => {
          const record = records[i] ?? null;
          byId.set(id, record);
          if (record !== null && current()) this.entries.set(id, { record, fetchedAt });
        });
        return byId;
      },
      (error: unknown) => {
        if (current()) {
          const until = Date.now() + FAILURE_THROTTLE_MS;
          for (const id of ids) this.throttledUntil.set(id, until);
        }
        throw error;
      },
    );
    for (const id of ids) {
      const result = settled.then((byId) => byId.get(id) ?? null);
      // Callers that wait see the failure; nobody else has to.
      result.catch(() => undefined);
      this.underWay.set(id, result);
      result.finally(() => {
        if (this.underWay.get(id) === result) this.underWay.delete(id);
      }).catch(() => undefined);
    }
  }
}
