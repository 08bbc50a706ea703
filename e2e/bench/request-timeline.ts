// What one run's requests to the account service looked like from the page:
// how many were in flight at each moment, and how long each took. Read from
// the page's own resource timing (start and end of each request, preflight
// and connection set-up included), which both engines keep.
import type { ProxiedConnection } from './delay-proxy';

export interface PageRequest {
  path: string;
  start: number;
  end: number;
}

export interface InFlight {
  max: number;
  // Milliseconds spent with exactly n requests in flight (index n), from 0 to `until`.
  msAt: number[];
}

// Sweeps the requests' intervals, each clipped to [0, until].
export function inFlight(requests: readonly PageRequest[], until: number): InFlight {
  const edges: [number, number][] = [];
  for (const { start, end } of requests) {
    const from = Math.max(0, start);
    const to = Math.min(until, end);
    if (to <= from) continue;
    edges.push([from, 1], [to, -1]);
  }
  edges.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const msAt: number[] = [0];
  let count = 0;
  let max = 0;
  let at = 0;
  for (const [time, step] of edges) {
    msAt[count] = (msAt[count] ?? 0) + (time - at);
    at = time;
    count += step;
    max = Math.max(max, count);
  }
  msAt[count] = (msAt[count] ?? 0) + Math.max(0, until - at);
  for (let n = 0; n < msAt.length; n++) msAt[n] ??= 0;
  return { max, msAt };
}

export function quantile(values: readonly number[], q: number): number {
  if (values.length === 0) return Number.NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// The kind of a request by its path: a server function by name, a table,
// the auth endpoints.
export function requestKind(path: string): string {
  const [, area, name] = /^\/(functions|rest|auth)\/v1\/([^/?]+)/.exec(path) ?? [];
  if (!area) return 'other';
  return area === 'functions' ? name : `${area}/${name}`;
}

export function countBy<T>(items: readonly T[], key: (item: T) => string): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const item of items) counts[key(item)] = (counts[key(item)] ?? 0) + 1;
  return counts;
}

export interface ConnectionFigures {
  connections: number;
  requests: number;
  preflights: number;
  // Requests (preflights aside) that asked exactly what an earlier one of the run asked.
  repeated: number;
  repeatedKinds: Record<string, number>;
  withOneRequest: number;
  mostOnOne: number;
  // Requests that went on a connection an earlier request had used, by method.
  reusedByMethod: Record<string, number>;
}

// What the distance proxy saw of one run.
export function connectionFigures(connections: readonly ProxiedConnection[]): ConnectionFigures {
  const requests = connections.flatMap((connection) => connection.requests);
  const seen = new Set<string>();
  const repeated = requests
    .filter((request) => request.method !== 'OPTIONS')
    .sort((a, b) => a.at - b.at)
    .filter((request) => {
      if (!seen.has(request.key)) {
        seen.add(request.key);
        return false;
      }
      return true;
    });
  return {
    connections: connections.length,
    requests: requests.length,
    preflights: requests.filter((request) => request.method === 'OPTIONS').length,
    repeated: repeated.length,
    repeatedKinds: countBy(repeated, (request) => requestKind(request.path)),
    withOneRequest: connections.filter((connection) => connection.requests.length === 1).length,
    mostOnOne: Math.max(0, ...connections.map((connection) => connection.requests.length)),
    reusedByMethod: countBy(
      connections.flatMap((connection) => connection.requests.slice(1)),
      (request) => request.method,
    ),
  };
}
