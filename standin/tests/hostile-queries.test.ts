// Hostile text in every part of a table request: each is answered correctly or refused with
// PostgREST's usual error, and the database is the same afterwards.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { type SignedIn, signIn, uniqueEmail } from './helpers/clients';
import { type Standin, startStandin } from './helpers/standin';

let standin: Standin;
let owner: SignedIn;
let integrationId: string;

beforeAll(async () => {
  standin = await startStandin();
  owner = await signIn(standin, uniqueEmail('owner'));
  const { data } = await owner.client
    .from('integrations')
    .insert({ user_id: owner.user.id, integration_platform: 'kevra', api_key: 'ciphertext' })
    .select()
    .single();
  integrationId = data!.id;
});
afterAll(() => standin.stop());

const HOSTILE = [
  "o'brien",
  "'; drop table integrations; --",
  '") or true --',
  '/* comment */ or 1=1',
  'a;b;c',
  '$1 $2 %s %n',
  '\\x00\\\\',
  'Zürich ✓ 東京 😀',
  '\u202eright-to-left',
  'x'.repeat(3000),
];

// Every row and the schema of the account database, as one digest.
async function databaseDigest(): Promise<string> {
  const sql = `
    select md5(string_agg(t, E'\\n' order by t)) from (
      select 'u' || x::text as t from auth.users x union all
      select 'm' || x::text from public.members x union all
      select 'i' || x::text from private.integrations x union all
      select 's' || x::text from public.integration_shares x union all
      select 'v' || x::text from public.integration_invitations x union all
      select 'k' || x::text from public.salt_table x union all
      select 'c' || c.relname from pg_class c where c.relnamespace in ('public'::regnamespace, 'private'::regnamespace)
      union all
      select 'f' || p.proname from pg_proc p where p.pronamespace in ('public'::regnamespace, 'private'::regnamespace)
    ) rows`;
  const args = ['-X', '-At', '-h', standin.databaseDir, '-U', 'supabase_admin', '-d', 'postgres', '-c', sql];
  const { stdout } = await promisify(execFile)('psql', args, { encoding: 'utf8' });
  return stdout.trim();
}

// Each request on a connection of its own: the stand-in closes a kept-alive connection after 2 s
// idle, as long as a digest between places may take, and a reused closed one fails the request.
const rest = async (query: string) => {
  const res = await fetch(`${standin.accountUrl}/rest/v1/integrations?${query}`, {
    headers: { apikey: standin.anonKey, Authorization: `Bearer ${owner.accessToken}`, Connection: 'close' },
  });
  return { status: res.status, body: await res.json() };
};

const e = encodeURIComponent;

// What the place answers for a hostile value: rows (their ids) or a 400 with one of the codes.
type Expected = { rows: () => string[] } | { codes: string[] };
const ownRow = () => [integrationId];
const none = () => [];

const places: Array<{ name: string; query: (value: string) => string; expected: Expected }> = [
  { name: 'eq on text', query: (v) => `select=id&api_key=eq.${e(v)}`, expected: { rows: none } },
  { name: 'neq on text', query: (v) => `select=id&api_key=neq.${e(v)}`, expected: { rows: ownRow } },
  { name: 'not.eq on text', query: (v) => `select=id&api_key=not.eq.${e(v)}`, expected: { rows: ownRow } },
  {
    name: 'gt and lt on text',
    query: (v) => `select=id&api_key=gt.${e(v)}&api_key=lt.${e(v)}`,
    expected: { rows: none },
  },
  {
    name: 'gte or lte on text',
    query: (v) =>
      `select=id&or=${e(`(api_key.gte."${v.replace(/["\\]/g, '')}",api_key.lte."${v.replace(/["\\]/g, '')}")`)}`,
    expected: { rows: ownRow },
  },
  { name: 'like on text', query: (v) => `select=id&api_key=like.${e(v)}`, expected: { rows: none } },
  { name: 'ilike on text', query: (v) => `select=id&api_key=ilike.*${e(v)}*`, expected: { rows: none } },
  {
    name: 'in on text',
    query: (v) => `select=id&api_key=in.${e(`("${v.replace(/["\\]/g, '')}",ciphertext)`)}`,
    expected: { rows: ownRow },
  },
  { name: 'eq on a uuid', query: (v) => `select=id&id=eq.${e(v)}`, expected: { codes: ['22P02'] } },
  { name: 'gt on a timestamp', query: (v) => `select=id&created_at=gt.${e(v)}`, expected: { codes: ['22007'] } },
  { name: 'eq on a boolean', query: (v) => `select=id&is_active=eq.${e(v)}`, expected: { codes: ['22P02'] } },
  { name: 'is', query: (v) => `select=id&api_key=is.${e(v)}`, expected: { codes: ['PGRST100'] } },
  { name: 'an unknown operator', query: (v) => `select=id&api_key=${e(v)}.x`, expected: { codes: ['PGRST100'] } },
  // A name the grammar cannot read, or one the schema lacks.
  { name: 'a column name in select', query: (v) => `select=${e(v)}`, expected: { codes: ['PGRST100', '42703'] } },
  {
    name: 'a column name in order',
    query: (v) => `select=id&order=${e(v)}`,
    expected: { codes: ['PGRST100', '42703'] },
  },
  {
    name: 'a column name in a filter',
    query: (v) => `select=id&${e(v)}=eq.1`,
    expected: { codes: ['PGRST100', '42703'] },
  },
];

describe('hostile text in a table request', () => {
  for (const place of places) {
    it(`answers ${place.name} as it answers any value`, async () => {
      const before = await databaseDigest();
      for (const value of HOSTILE) {
        const { status, body } = await rest(place.query(value));
        if ('rows' in place.expected) {
          expect(status, value).toBe(200);
          expect(
            body.map((r: { id: string }) => r.id),
            value,
          ).toEqual(place.expected.rows());
        } else {
          expect(status, value).toBe(400);
          expect(place.expected.codes, value).toContain(body.code);
          expect(Object.keys(body).sort(), value).toEqual(['code', 'details', 'hint', 'message']);
        }
      }
      expect(await databaseDigest()).toBe(before);
    });
  }

  it('answers an alias of any text under that very key', async () => {
    for (const value of HOSTILE.filter((v) => !/[,():."!\\]/.test(v))) {
      const { status, body } = await rest(`select=${e(value)}:id&id=eq.${integrationId}`);
      expect(status, value).toBe(200);
      expect(body, value).toEqual([{ [value]: integrationId }]);
    }
  });

  it('stores each hostile value as it was sent and finds it again by equality', async () => {
    for (const value of HOSTILE) {
      const created = await owner.client
        .from('integrations')
        .insert({ user_id: owner.user.id, integration_platform: value, api_key: value })
        .select('id, api_key, integration_platform')
        .single();
      expect(created.error, value).toBeNull();
      expect(created.data, value).toMatchObject({ api_key: value, integration_platform: value });
      const found = await owner.client.from('integrations').select('id').eq('api_key', value);
      expect(found.data, value).toEqual([{ id: created.data!.id }]);
      await owner.client.from('integrations').delete().eq('id', created.data!.id);
    }
  });
});
