import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { accountClient, signIn, uniqueEmail } from './helpers/clients';
import { type Standin, startStandin } from './helpers/standin';

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.stop());

describe('one-time-code sign-in', () => {
  it('creates an unknown user, mails a six-digit code and signs in with it', async () => {
    const email = uniqueEmail('new');
    const client = accountClient(standin);
    expect((await client.rpc('check_user_exists', { email_input: email })).data).toBe(false);

    expect((await client.auth.signInWithOtp({ email, options: { shouldCreateUser: true } })).error).toBeNull();
    const code = await standin.latestCode(email);
    expect(code).toMatch(/^\d{6}$/);

    const { data, error } = await client.auth.verifyOtp({ email, token: code, type: 'email' });
    expect(error).toBeNull();
    expect(data.user?.email).toBe(email);
    expect(data.session?.expires_in).toBe(3600);
    const session = (await client.auth.getSession()).data.session;
    expect(session?.access_token).toBe(data.session?.access_token);
    expect((await client.rpc('check_user_exists', { email_input: email })).data).toBe(true);
  });

  it('refuses to create a user when asked not to', async () => {
    const { error } = await accountClient(standin).auth.signInWithOtp({
      email: uniqueEmail('nobody'),
      options: { shouldCreateUser: false },
    });
    expect(error?.message).toBe('Signups not allowed for otp');
  });

  it('refuses a wrong code, a spent code and a code replaced by a newer one', async () => {
    const email = uniqueEmail('codes');
    const client = accountClient(standin);
    await client.auth.signInWithOtp({ email });
    const first = await standin.latestCode(email);
    const wrong = first === '000000' ? '111111' : '000000';

    const refused = await client.auth.verifyOtp({ email, token: wrong, type: 'email' });
    expect(refused.error?.message).toBe('Token has expired or is invalid');
    expect(refused.data.user).toBeNull();

    await client.auth.signInWithOtp({ email });
    const second = await standin.latestCode(email);
    if (second !== first) {
      expect((await client.auth.verifyOtp({ email, token: first, type: 'email' })).error?.status).toBe(403);
    }
    expect((await client.auth.verifyOtp({ email, token: second, type: 'email' })).error).toBeNull();
    expect((await client.auth.verifyOtp({ email, token: second, type: 'email' })).error?.message).toBe(
      'Token has expired or is invalid',
    );
  });

  it('lets a code expire', async () => {
    const email = uniqueEmail('expiry');
    const client = accountClient(standin);
    await standin.control('POST', 'control', { auth: { otp_ttl_seconds: 0 } });
    try {
      await client.auth.signInWithOtp({ email });
      const code = await standin.latestCode(email);
      await new Promise((r) => setTimeout(r, 5));
      expect((await client.auth.verifyOtp({ email, token: code, type: 'email' })).error?.message).toBe(
        'Token has expired or is invalid',
      );
    } finally {
      await standin.control('POST', 'control', { auth: { otp_ttl_seconds: 600 } });
    }
  });

  it('keeps the address as the user typed it apart from case', async () => {
    const email = uniqueEmail('Mixed.Case');
    const client = accountClient(standin);
    await client.auth.signInWithOtp({ email });
    const code = await standin.latestCode(email);
    const { data } = await client.auth.verifyOtp({ email: email.toUpperCase(), token: code, type: 'email' });
    expect(data.user?.email).toBe(email.toLowerCase());
  });
});

describe('sessions', () => {
  it('adopts stored tokens, renews them and refuses a refresh token used twice', async () => {
    const first = await signIn(standin, uniqueEmail('session'));
    const restored = accountClient(standin);
    const adopted = await restored.auth.setSession({
      access_token: first.accessToken,
      refresh_token: first.refreshToken,
    });
    expect(adopted.error).toBeNull();
    expect(adopted.data.user?.id).toBe(first.user.id);

    const renewed = await restored.auth.refreshSession();
    expect(renewed.error).toBeNull();
    expect(renewed.data.session?.refresh_token).not.toBe(first.refreshToken);
    expect(renewed.data.user?.id).toBe(first.user.id);

    const reused = await accountClient(standin).auth.refreshSession({ refresh_token: first.refreshToken });
    expect(reused.error?.message).toBe('Invalid Refresh Token: Already Used');
    const unknown = await accountClient(standin).auth.refreshSession({ refresh_token: 'not-a-token' });
    expect(unknown.error?.message).toBe('Invalid Refresh Token: Refresh Token Not Found');
  });

  it('ends the session at sign-out: the user endpoint and the refresh token stop working', async () => {
    const s = await signIn(standin, uniqueEmail('signout'));
    expect((await s.client.auth.getUser()).data.user?.id).toBe(s.user.id);
    expect((await s.client.auth.signOut()).error).toBeNull();

    // The client turns the service's session_not_found code into its own missing-session error.
    const other = accountClient(standin);
    expect((await other.auth.getUser(s.accessToken)).error?.message).toBe('Auth session missing!');
    expect((await other.auth.refreshSession({ refresh_token: s.refreshToken })).error?.message).toMatch(
      /Invalid Refresh Token/,
    );
  });

  it('answers an expired access token with the errors the application recognises', async () => {
    const email = uniqueEmail('expired');
    const seeded = await standin.seed({ users: [{ email, session: true, ttl_seconds: -60 }] });
    const token = seeded.users[0].session.access_token;
    const client = accountClient(standin);

    const user = await client.auth.getUser(token);
    expect(user.error?.message).toMatch(/JWT/);

    const res = await fetch(`${standin.accountUrl}/rest/v1/integrations?select=*`, {
      headers: { apikey: standin.anonKey, Authorization: `Bearer ${token}` },
    });
    expect(res.status).toBe(401);
    expect(await res.json()).toEqual({ code: 'PGRST301', details: null, hint: null, message: 'JWT expired' });
  });
});

describe('the gateway', () => {
  const cases: Array<{ name: string; headers: Record<string, string>; status: number; message: string }> = [
    { name: 'no apikey', headers: {}, status: 401, message: 'No API key found in request' },
    { name: 'a foreign apikey', headers: { apikey: 'eyJ.not.ours' }, status: 401, message: 'Invalid API key' },
  ];
  for (const c of cases) {
    it(`refuses ${c.name} on every service`, async () => {
      for (const path of ['/rest/v1/members?select=*', '/auth/v1/user', '/functions/v1/fetch-app-config']) {
        const res = await fetch(standin.accountUrl + path, { headers: c.headers });
        expect(res.status).toBe(c.status);
        expect((await res.json()).message).toBe(c.message);
      }
    });
  }

  it('refuses a token signed with another secret as PostgREST does', async () => {
    const s = await signIn(standin, uniqueEmail('forged'));
    const [h, p] = s.accessToken.split('.');
    const res = await fetch(`${standin.accountUrl}/rest/v1/members?select=*`, {
      headers: { apikey: standin.anonKey, Authorization: `Bearer ${h}.${p}.AAAA` },
    });
    expect(res.status).toBe(401);
    const body = await res.json();
    expect(body.code).toBe('PGRST301');
    expect(body.message).toMatch(/JWS/);
  });
});
