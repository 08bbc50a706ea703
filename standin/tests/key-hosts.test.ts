// The two key-validation requests, over HTTPS with the generated test CA, as the native HTTP
// service sends them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { httpsRequest } from './helpers/https';
import { type Standin, startStandin } from './helpers/standin';

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.stop());

const kevraCheck = (key: string) =>
  httpsRequest(`${standin.kevraUrl}/v1/projects`, standin.caFile, {
    headers: { Accept: 'application/json', Authorization: `Bearer ${key}` },
  });

const aiCheck = (key: string) =>
  httpsRequest(`${standin.aiUrl}/v1/chat/completions`, standin.caFile, {
    method: 'POST',
    headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ model: 'gpt-3.5-turbo', messages: [{ role: 'user', content: 'Hi' }], max_tokens: 1 }),
  });

const json = (body: Buffer) => {
  try {
    return JSON.parse(body.toString());
  } catch {
    return undefined;
  }
};

describe.each([
  { host: 'KEVRA', check: kevraCheck },
  { host: 'AI', check: aiCheck },
])('$host key validation', ({ check }) => {
  const cases = [
    { key: 'valid-123', status: 200, message: undefined },
    { key: 'refused-123', status: 401, message: undefined },
    { key: 'refused403-123', status: 403, message: undefined },
    { key: 'ratelimited-123', status: 429, message: undefined },
    { key: 'error-message-123', status: 500, message: expect.any(String) },
    { key: 'error-123', status: 500, message: null },
    { key: 'anything-else', status: 401, message: undefined },
  ];
  for (const c of cases) {
    it(`answers ${c.key} with ${c.status}`, async () => {
      const res = await check(c.key);
      expect(res.status).toBe(c.status);
      if (c.message === null) expect(json(res.body)).toBeUndefined();
      if (c.message !== null && c.message !== undefined) expect(json(res.body).error.message).toEqual(c.message);
    });
  }
});

describe('response bodies', () => {
  it('gives a chat completion and a page of projects for good keys', async () => {
    const ai = json((await aiCheck('sk-valid-abc')).body);
    expect(ai).toMatchObject({ object: 'chat.completion', model: 'gpt-3.5-turbo' });
    expect(ai.choices[0].message.role).toBe('assistant');
    const projects = json((await kevraCheck('valid-abc')).body);
    expect(projects.data.length).toBeGreaterThan(0);
  });

  it('answers other paths and methods as the services do', async () => {
    expect((await httpsRequest(`${standin.kevraUrl}/v1/nothing`, standin.caFile)).status).toBe(404);
    expect((await httpsRequest(`${standin.aiUrl}/v1/chat/completions`, standin.caFile)).status).toBe(405);
    const garbled = await httpsRequest(`${standin.aiUrl}/v1/chat/completions`, standin.caFile, {
      method: 'POST',
      headers: { Authorization: 'Bearer valid' },
      body: '{"model":',
    });
    expect(garbled.status).toBe(400);
  });

  it('is refused by a client that does not trust the test CA', async () => {
    await expect(fetch(`${standin.kevraUrl}/v1/projects`)).rejects.toThrow();
  });
});
