import { AppError } from '@/lib/errors/AppError';
import { FAILURE_THROTTLE_MS, FRESH_MS, THROTTLED_MESSAGE } from './freshness';

// Reads values for a list of keys in one go: one answer per key, in key
// order; null for a key without a value.
export type ReadKeys<K, V> = (keys: K[]) => Promise<(V | null)[]>;

// What a single-key load reports on its way (the month loads log it).
export interface LoadNotes<K> {
  hit?(key: K, ageMs: number): void;
  shared?(key: K): void;
  reading?(key: K): void;
}

// A key the read answered without a value is kept as null, as fresh as a
// value: asking again within the freshness window would cost a request per
// call and could only answer null again until a refresh.
interface Entry<V> {
  value: V | null;
  fetchedAt: number;
}

const ignore = () => undefined;
const throttled = () => new AppError('throttled', THROTTLED_MESSAGE);

// The data layer's one kind of cache: values (and keys found without one)
// that stay fresh for five minutes, reads under way shared per key between callers, and a short throttle on keys
// whose read failed. A clear empties it; reads started before a clear answer
// their own callers but neither refill it nor throttle, and later callers
// start afresh.
export class SharedCache<K, V> {
  private entries = new Map<K, Entry<V>>();
  private underWay = new Map<K, Promise<V | null>>();
  private throttledUntil = new Map<K, number>();
  private generation = 0;

  constructor(private readonly read: ReadKeys<K, V>) {}

  // One key: refused while throttled (even over an older value), else its
  // fresh value, the read under way, or a new read of it alone.
  load(key: K, notes: LoadNotes<K> = {}): Promise<V | null> {
    const now = Date.now();
    if (this.isThrottled(key, now)) return Promise.reject(throttled());
    const entry = this.entries.get(key);
    if (entry !== undefined && now - entry.fetchedAt < FRESH_MS) {
      notes.hit?.(key, now - entry.fetchedAt);
      return Promise.resolve(entry.value);
    }
    const pending = this.underWay.get(key);
    if (pending) {
      notes.shared?.(key);
      return pending;
    }
    notes.reading?.(key);
    this.startRead([key]);
    return this.underWay.get(key)!;
  }

  // Values of the keys in input order (a key given twice is answered twice),
  // keys without a value left out. Keys neither fresh nor under way go out in
  // one read. Fails when that read fails, and while a key whose read failed is
  // throttled: leaving it out would pass for "no such value".
  async getMany(keys: readonly K[]): Promise<V[]> {
    const now = Date.now();
    // Everything fresh, the usual case once a range is loaded: answer at once.
    const fresh: V[] = [];
    let answered = 0;
    for (const key of keys) {
      const entry = this.entries.get(key);
      if (entry === undefined || now - entry.fetchedAt >= FRESH_MS) break;
      if (entry.value !== null) fresh.push(entry.value);
      answered++;
    }
    if (answered === keys.length) return fresh;

    let toRead: Set<K> | null = null;
    for (const key of keys) {
      const entry = this.entries.get(key);
      if ((entry !== undefined && now - entry.fetchedAt < FRESH_MS) || this.underWay.has(key)) continue;
      if (this.isThrottled(key, now)) throw throttled();
      (toRead ??= new Set()).add(key);
    }
    if (toRead !== null) this.startRead([...toRead]);

    const answers = keys.map((key) => {
      const entry = this.entries.get(key);
      if (entry !== undefined && now - entry.fetchedAt < FRESH_MS) return entry.value;
      return this.underWay.get(key) ?? null;
    });
    const values = await Promise.all(answers);
    return values.filter((value): value is Awaited<V> => value !== null) as V[];
  }

  clear(): void {
    this.generation += 1;
    this.entries = new Map();
    this.underWay = new Map();
    this.throttledUntil = new Map();
  }

  private isThrottled(key: K, now: number): boolean {
    const until = this.throttledUntil.get(key);
    return until !== undefined && now < until;
  }

  private startRead(keys: K[]): void {
    const generation = this.generation;
    const current = () => generation === this.generation;
    const settled = this.read(keys).then(
      (values) => {
        const fetchedAt = Date.now();
        const byKey = new Map<K, V | null>();
        keys.forEach((key, i) => {
          const value = values[i] ?? null;
          byKey.set(key, value);
          if (current()) this.entries.set(key, { value, fetchedAt });
        });
        return byKey;
      },
      (error: unknown) => {
        if (current()) {
          const until = Date.now() + FAILURE_THROTTLE_MS;
          for (const key of keys) this.throttledUntil.set(key, until);
        }
        throw error;
      },
    );
    for (const key of keys) {
      const result = settled.then((byKey) => byKey.get(key) ?? null);
      // Callers that wait see the failure; nobody else has to.
      result.catch(ignore);
      this.underWay.set(key, result);
      result
        .finally(() => {
          if (this.underWay.get(key) === result) this.underWay.delete(key);
        })
        .catch(ignore);
    }
  }
}
