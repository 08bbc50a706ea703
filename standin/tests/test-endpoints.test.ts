// What exists only on the stand-in: switches, request log, outbox, reset; and CORS.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { accountClient, signIn, uniqueEmail } from './helpers/clients';
import { type Standin, startStandin } from './helpers/standin';

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterEach(() => standin.control('DELETE', 'control'));
afterAll(() => standin.stop());

const appConfig = (client = accountClient(standin)) =>
  client.functions.invoke('fetch-app-config', { body: { appIdentifier: 'ai.tirvo.veltrano' } });

describe('switches', () => {
  it('makes a named route answer a given status and body for a number of times', async () => {
    await standin.control('POST', 'control', {
      switches: [
        { method: 'POST', path: '/functions/v1/fetch-app-config', status: 503, body: { error: 'down' }, times: 1 },
      ],
    });
    const failed = await appConfig();
    expect(failed.error?.context.status).toBe(503);
    expect(await failed.error.context.json()).toEqual({ error: 'down' });
    expect((await appConfig()).error).toBeNull();
  });

  it('matches path prefixes and the listener', async () => {
    await standin.control('POST', 'control', { switches: [{ listener: 'account', path: '/rest/v1/*', status: 500 }] });
    const s = accountClient(standin);
    expect((await s.rpc('check_user_exists', { email_input: 'a@example.com' })).status).toBe(500);
    expect((await appConfig()).error).toBeNull();
  });

  it('holds a hanging request until the switches are cleared, then answers it', async () => {
    await standin.control('POST', 'control', {
      switches: [{ path: '/functions/v1/fetch-app-config', hang: true, times: 1 }],
    });
    let settled = false;
    const pending = appConfig().then((r) => {
      settled = true;
      return r;
    });
    await new Promise((r) => setTimeout(r, 200));
    expect(settled).toBe(false);
    await standin.control('DELETE', 'control');
    expect((await pending).data.name).toBe('Veltrano');
  });

  it('refuses a switch without a path or with an impossible status', async () => {
    await expect(standin.control('POST', 'control', { switches: [{ status: 500 }] })).rejects.toThrow(/400/);
    await expect(standin.control('POST', 'control', { switches: [{ path: '/x', status: 42 }] })).rejects.toThrow(/400/);
  });
});

describe('request log and outbox', () => {
  it('records every request with its query, headers, body and status', async () => {
    await standin.control('DELETE', 'requests');
    await accountClient(standin).from('members').select('id').eq('id', '00000000-0000-4000-8000-000000000000');
    const [entry] = await standin.requests({ path: '/rest/v1/members' });
    expect(entry).toMatchObject({ listener: 'account', method: 'GET', path: '/rest/v1/members', status: 200 });
    expect(entry.query).toBe('select=id&id=eq.00000000-0000-4000-8000-000000000000');
    expect(entry.headers.apikey).toBe(standin.anonKey);
  });

  it('keeps mailed codes per address', async () => {
    const email = uniqueEmail('mailbox');
    await accountClient(standin).auth.signInWithOtp({ email });
    const mail = await standin.mail(email);
    expect(mail).toHaveLength(1);
    expect(mail[0]).toMatchObject({ kind: 'otp', to: email });
    expect(await standin.mail('someone-else@example.com')).toEqual([]);
  });
});

describe('seed and reset', () => {
  it('seeds users with sessions and rows, under the same constraints', async () => {
    const seeded = await standin.seed({
      users: [{ email: uniqueEmail('seeded'), session: true }],
    });
    const user = seeded.users[0];
    const rows = await standin.seed({
      rows: { integrations: [{ user_id: user.id, integration_platform: 'kevra', api_key: 'c' }] },
    });
    expect(rows.rows.integrations[0]).toMatchObject({ user_id: user.id, is_active: true, config: {} });
    await expect(standin.seed({ rows: { integrations: [{ user_id: user.id }] } })).rejects.toThrow(/23502/);
  });

  it('forgets users, rows, mail and log on reset but keeps the salts', async () => {
    const s = await signIn(standin, uniqueEmail('forgotten'));
    await standin.reset();
    expect((await accountClient(standin).rpc('check_user_exists', { email_input: s.user.email })).data).toBe(false);
    expect(await standin.mail(s.user.email!)).toEqual([]);
    const again = await signIn(standin, uniqueEmail('after-reset'));
    const salt = await again.client.from('salt_table').select('salt_version');
    expect(salt.data).toHaveLength(2);
  });
});

describe('CORS', () => {
  const preflight = (origin: string) =>
    fetch(`${standin.accountUrl}/rest/v1/integrations`, {
      method: 'OPTIONS',
      headers: {
        Origin: origin,
        'Access-Control-Request-Method': 'PATCH',
        'Access-Control-Request-Headers': 'apikey, authorization, content-type, prefer, x-client-info',
      },
    });

  for (const origin of ['app://localhost', 'http://localhost:3000', 'http://127.0.0.1:4173']) {
    it(`admits ${origin}`, async () => {
      const res = await preflight(origin);
      expect(res.ok).toBe(true);
      expect(res.headers.get('access-control-allow-origin')).toBe(origin);
      expect(res.headers.get('access-control-allow-headers')).toContain('apikey');
      expect(res.headers.get('access-control-allow-methods')).toContain('PATCH');

      const real = await fetch(`${standin.accountUrl}/functions/v1/fetch-app-config`, {
        method: 'POST',
        headers: { Origin: origin, apikey: standin.anonKey, Authorization: `Bearer ${standin.anonKey}` },
        body: JSON.stringify({ appIdentifier: 'ai.tirvo.veltrano' }),
      });
      expect(real.headers.get('access-control-allow-origin')).toBe(origin);
    });
  }

  it('does not admit other origins', async () => {
    for (const origin of ['https://evil.example', 'http://localhost.evil.example']) {
      expect((await preflight(origin)).headers.get('access-control-allow-origin')).toBeNull();
    }
  });
});
