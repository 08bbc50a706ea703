// EUR rates per currency code, kept 24 hours. One request per distinct set of
// missing codes is in flight at a time; callers asking for the same set join it.

export const FX_TTL_MS = 86_400_000;

export interface FxRate {
  // EUR for one unit of the currency: the inverse of the delivered rate.
  eurPer: number;
  asOf: unknown;
  fetchedAt: number;
}

// The answer of "convert-currencies": units of each currency for one EUR.
export interface FxAnswer {
  date?: unknown;
  rates?: Record<string, unknown> | null;
}

export type FetchEurRates = (codes: string[]) => Promise<FxAnswer>;

export class FxRateCache {
  readonly rates = new Map<string, FxRate>();
  readonly pending = new Map<string, Promise<void>>();
  // A request started before a clear must not refill the emptied cache.
  private generation = 0;

  constructor(private readonly fetchRates: FetchEurRates) {}

  ensure(codes: readonly unknown[]): Promise<void> {
    const now = Date.now();
    const wanted = new Set(codes.map((code) => String(code ?? '').toUpperCase()));
    const missing = [...wanted]
      .filter((code) => code !== '' && code !== 'EUR')
      .filter((code) => {
        const rate = this.rates.get(code);
        return !rate || now - rate.fetchedAt > FX_TTL_MS;
      })
      .sort();
    if (missing.length === 0) return Promise.resolve();

    const key = missing.join(',');
    const underWay = this.pending.get(key);
    if (underWay) return underWay;

    const request = this.request(missing).finally(() => {
      if (this.pending.get(key) === request) this.pending.delete(key);
    });
    this.pending.set(key, request);
    return request;
  }

  clear(): void {
    this.generation += 1;
    this.rates.clear();
    this.pending.clear();
  }

  private async request(codes: string[]): Promise<void> {
    const generation = this.generation;
    const answer = await this.fetchRates(codes);
    if (generation !== this.generation) return;
    const fetchedAt = Date.now();
    for (const [code, value] of Object.entries(answer?.rates ?? {})) {
      const perEur = readRate(value);
      if (perEur !== undefined && perEur > 0) {
        this.rates.set(code.toUpperCase(), { eurPer: 1 / perEur, asOf: answer.date, fetchedAt });
      }
    }
  }
}

// A number, or a text that is wholly a number.
function readRate(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string' || value.trim() === '') return undefined;
  const number = Number(value);
  return Number.isFinite(number) ? number : undefined;
}
