import type { Standin } from './standin';

// The account service's REST interface as a signed-in user sees it, and the
// stand-in's seeding and outbox, for checks that must not go through a page.
export interface AccountRest {
  get<T = any>(token: string, path: string): Promise<T>;
  post<T = any>(token: string, path: string, body: unknown): Promise<T>;
  seedUser(email: string): Promise<{ id: string; email: string }>;
  seedRows<T = any>(table: string, rows: unknown[]): Promise<T[]>;
  outbox(email: string): Promise<Array<Record<string, unknown>>>;
}

export function accountRest(standin: Standin): AccountRest {
  const request = async (token: string, path: string, init: RequestInit = {}) => {
    const response = await fetch(`${standin.accountUrl}${path}`, {
      ...init,
      headers: {
        apikey: standin.anonKey,
        Authorization: `Bearer ${token}`,
        'Content-Type': 'application/json',
        Prefer: 'return=representation',
      },
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${init.method ?? 'GET'} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  };
  return {
    get: (token, path) => request(token, path),
    post: (token, path, body) => request(token, path, { method: 'POST', body: JSON.stringify(body) }),
    async seedUser(email) {
      const seeded = await standin.control('POST', 'seed', { users: [{ email }] });
      return seeded.users[0];
    },
    async seedRows(table, rows) {
      const seeded = await standin.control('POST', 'seed', { rows: { [table]: rows } });
      return seeded.rows[table];
    },
    outbox: (email) => standin.control('GET', `mail?to=${encodeURIComponent(email)}`),
  };
}
