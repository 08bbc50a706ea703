#!/usr/bin/env node
// Sends a fixed table of "kevra-fetch" requests (month ranges, statuses, id batches, pages,
// malformed queries) to a fresh stand-in and writes each answer's status and body, one file a
// request. Run it before and after a change to the stand-in's KEVRA reads and `diff -r` the two
// folders: any byte that moved shows.
//
// usage: node standin/scripts/kevra-golden.mjs <standin binary> <out dir> [dataset.json]
// (the demo dataset without one; the moving months follow --today, fixed here)
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const [bin, outDir, dataset] = process.argv.slice(2);
if (!bin || !outDir) {
  console.error('usage: kevra-golden.mjs <standin binary> <out dir> [dataset.json]');
  process.exit(2);
}
const standinDir = resolve(import.meta.dirname, '..');
const TODAY = '2026-12-16';
const OWNER = '5f1d7c52-0000-4000-8000-00000000c0de';

const args = [
  '--config',
  join(standinDir, 'config/demo.json'),
  '--port',
  '0',
  '--kevra-port',
  'off',
  '--ai-port',
  'off',
  '--updates-port',
  'off',
  '--quiet',
  '--today',
  TODAY,
];
if (dataset) args.push('--dataset', dataset);
const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
const lines = await new Promise((done, fail) => {
  let text = '';
  child.stdout.on('data', (chunk) => {
    text += chunk;
    if (/^ready$/m.test(text)) done(text.split('\n'));
  });
  child.once('exit', (code) => fail(new Error(`stand-in exited with ${code}`)));
});
const field = (prefix) =>
  lines
    .find((line) => line.startsWith(prefix))
    ?.split(' ')
    .at(-1);
const accountUrl = field('listening account ');
const anonKey = field('anon-key ');

try {
  const seeded = await fetch(`${accountUrl}/__standin/seed`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      users: [{ email: 'golden@example.com', id: OWNER, session: true }],
      rows: { integrations: [{ user_id: OWNER, integration_platform: 'kevra', api_key: 'c', is_active: true }] },
    }),
  }).then((res) => res.json());
  const token = seeded.users[0].session.access_token;

  const ids = (from, count, step = 1) => Array.from({ length: count }, (_, i) => String(from + i * step));
  const month = (ym, last) => ({ 'start[gte]': `${ym}-01T00:00:00`, 'start[lte]': `${ym}-${last}T23:59:59` });
  const events = (query) => ({ resource: 'events', query });
  const cases = [
    events({ ...month('2024-03', 31), limit: '200' }),
    events({ ...month('2024-03', 31), limit: '200', page: '2' }),
    events({ ...month('2024-03', 31), limit: '200', page: '3' }),
    events({ ...month('2024-03', 31), limit: '200', page: '4' }),
    events({ ...month('2024-04', 30), limit: '200' }),
    events({ ...month('2025-06', 30), limit: '200' }),
    events({ ...month('2026-11', 30), limit: '200' }),
    events({ ...month('2026-12', 31), limit: '200' }),
    events({ ...month('2026-12', 31), limit: '200', page: '2' }),
    events({ ...month('2027-01', 31), limit: '200' }),
    events({ 'start[gte]': '2026-01-01T00:00:00', 'start[lte]': '2026-12-31T23:59:59', limit: '200', page: '7' }),
    events({ 'start[gte]': '2025-06-15T00:00:00', 'start[lt]': '2025-06-16' }),
    events({ 'start[gt]': '2025-06-15T11:00:00Z', 'start[lte]': '2025-06-15T23:00:00+01:00' }),
    events({ 'start[eq]': '2024-03-01T00:00:00' }),
    events({ 'start[ne]': '2024-03-01T00:00:00', limit: '3', offset: '10' }),
    events({ 'start[gte]': '2026', limit: '5' }),
    events({ 'start[lte]': 'not a date', limit: '5' }),
    events({ 'start[gte]': '2024-03-01', limit: '5', page: '2' }),
    events({ ...month('2024-03', 31), status: 'confirmed', limit: '200' }),
    events({ ...month('2024-03', 31), status: ['Confirmed', 'option'], limit: '200' }),
    events({ status: 'CANCELLED', limit: '50', offset: '5', page: '2' }),
    events({ active: 'false', limit: '200' }),
    events({ 'project_id[]': ['1', '2'], limit: '30' }),
    events({ 'project_id[]': '3,4', ...month('2024-03', 31) }),
    events({ 'location_id[]': ['2', '5'], limit: '10' }),
    events({ 'id[]': ids(1, 25) }),
    events({ 'id[]': ids(700, 25), limit: '10', page: '2' }),
    { resource: 'deals', query: { 'id[]': ids(1, 25, 31) } },
    { resource: 'deals', query: { 'id[]': ['3', '1', '2', '99999', '3', '7.0', ' 8 ', '', 'x'] } },
    { resource: 'deals', query: { 'id[]': '7,9, 11' } },
    { resource: 'deals', query: { 'id[]': ids(20001, 25) } },
    { resource: 'deals', query: { 'id[]': [] } },
    { resource: 'deals', query: { limit: '200', page: '3' } },
    { resource: 'deals', query: { currency: 'usd', limit: '200' } },
    { resource: 'projects' },
    { resource: 'projects', query: { 'id[]': ids(1, 12) } },
    { resource: 'projects', query: { archived: 'true' } },
    { resource: 'projects', id: '7' },
    { resource: 'projects', id: 7 },
    { resource: 'projects', id: '07' },
    { resource: 'deals', id: '424242' },
    { resource: 'deals', id: '12' },
    { resource: 'events', id: '20000' },
    { resource: 'travels', query: { 'departure[gte]': '2025-01-01T00:00:00' } },
    { resource: 'travels', query: { 'project_id[]': ['1'] } },
    { resource: 'locations', query: { country: 'germany', limit: '200' } },
    { resource: 'contacts' },
    { resource: 'contracts', query: { limit: '1' } },
    { resource: 'invoices' },
    { resource: 'advancing' },
    events({ limit: 'ten' }),
    events({ page: '0' }),
    events({ offset: '-1' }),
    events({ 'start[near]': '2024-01-01' }),
    events({ 'start[gte]': ['2024-01-01', '2024-02-01'] }),
    events({ limit: ['1', '2'] }),
    events({ limit: '100000' }),
    events({ nested: { a: 1 } }),
    events({ list: [{ a: 1 }] }),
    events('not an object'),
    { resource: 'gigs' },
    { resource: 'events', id: { x: 1 } },
    { resource: 'events', userId: 42 },
  ];

  mkdirSync(outDir, { recursive: true });
  for (const [index, body] of cases.entries()) {
    const res = await fetch(`${accountUrl}/functions/v1/kevra-fetch`, {
      method: 'POST',
      headers: { apikey: anonKey, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ userId: OWNER, appId: 'golden', ...body }),
    });
    const name = String(index).padStart(3, '0');
    // next_url names the listener, whose port changes from run to run.
    const text = (await res.text()).replaceAll(accountUrl, 'ACCOUNT_URL');
    writeFileSync(join(outDir, `${name}.txt`), `${JSON.stringify(body)}\n${res.status}\n${text}\n`);
  }
  console.log(`${cases.length} answers written to ${outDir}`);
} finally {
  child.kill('SIGTERM');
}
