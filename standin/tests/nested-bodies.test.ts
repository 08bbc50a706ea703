// Bodies nested past the parser's depth limit, on every listener: each route refuses them in the
// shape it gives any body it cannot read, and the stand-in lives on.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { httpsRequest } from './helpers/https';
import { type Standin, startStandin } from './helpers/standin';

const DEPTH_LIMIT = 512;

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.stop());

// An object holding arrays: `depth` levels in all.
const nested = (depth: number) => `{"a":${'['.repeat(depth - 1)}${']'.repeat(depth - 1)}}`;

interface Answer {
  status: number;
  body: any;
}

// Routes that read no body still log it.
const routes: Array<{ name: string; readsBody: boolean; send: (body: string) => Promise<Answer> }> = [
  {
    name: 'a server function',
    readsBody: true,
    send: (body) => account('/functions/v1/kevra-fetch', body, { Authorization: `Bearer ${standin.anonKey}` }),
  },
  { name: 'a table write', readsBody: true, send: (body) => account('/rest/v1/integrations', body) },
  { name: 'a remote procedure', readsBody: true, send: (body) => account('/rest/v1/rpc/check_user_exists', body) },
  { name: 'the auth service', readsBody: true, send: (body) => account('/auth/v1/otp', body) },
  { name: 'the test control', readsBody: true, send: (body) => account('/__standin/control', body) },
  {
    name: 'the AI service',
    readsBody: true,
    send: (body) => secure(`${standin.aiUrl}/v1/chat/completions`, body, { Authorization: 'Bearer sk-valid-1' }),
  },
  {
    name: 'the KEVRA key check',
    readsBody: false,
    send: (body) => secure(`${standin.kevraUrl}/v1/projects`, body, { Authorization: 'Bearer valid-1' }),
  },
  {
    name: 'the update feed',
    readsBody: false,
    send: (body) => secure(`${standin.updatesUrl}/api/linux/updates`, body),
  },
];

async function account(path: string, body: string, headers: Record<string, string> = {}): Promise<Answer> {
  const res = await fetch(`${standin.accountUrl}${path}`, {
    method: 'POST',
    headers: { apikey: standin.anonKey, 'Content-Type': 'application/json', ...headers },
    body,
  });
  return { status: res.status, body: parseOrText(await res.text()) };
}

async function secure(url: string, body: string, headers: Record<string, string> = {}): Promise<Answer> {
  const res = await httpsRequest(url, standin.caFile, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body,
  });
  return { status: res.status, body: parseOrText(res.body.toString()) };
}

function parseOrText(text: string) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// Status, member names and codes: what tells one error shape from another.
function shape(answer: Answer): unknown {
  const of = (value: any): unknown =>
    value && typeof value === 'object' && !Array.isArray(value)
      ? Object.fromEntries(Object.entries(value).map(([k, v]) => [k, k === 'code' ? v : of(v)]))
      : null;
  return { status: answer.status, body: of(answer.body) };
}

describe.each(routes)('$name', ({ readsBody, send }) => {
  it.each([
    { depth: DEPTH_LIMIT, refused: false },
    { depth: DEPTH_LIMIT + 1, refused: true },
    { depth: 60_000, refused: true },
  ])('a body $depth levels deep is refused: $refused', async ({ depth, refused }) => {
    const answer = await send(nested(depth));
    const mentionsDepth = JSON.stringify(answer.body).includes(`nested deeper than ${DEPTH_LIMIT} levels`);
    expect(mentionsDepth).toBe(refused && readsBody);
    if (refused && readsBody) expect(shape(answer)).toEqual(shape(await send('{')));
    expect((await fetch(`${standin.accountUrl}/__standin/health`)).status).toBe(200);
  });
});

it('keeps a refused body in the request log as text', async () => {
  await standin.control('DELETE', 'requests');
  await account('/rest/v1/rpc/check_user_exists', nested(60_000));
  const [entry] = await standin.requests({ path: '/rest/v1/rpc/' });
  expect(entry.body).toBe(nested(60_000).slice(0, 16 * 1024));
});
