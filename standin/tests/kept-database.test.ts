// With --database-dir the account database outlives the stand-in, as the demo back end keeps it:
// the next run still knows the user, their session and their key.
import { chmodSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it } from 'vitest';

import { accountClient, signIn, uniqueEmail } from './helpers/clients';
import { startStandin } from './helpers/standin';

const work = mkdtempSync(join(tmpdir(), 'kept-database-'));
// As root, PostgreSQL runs as the user "postgres", which must reach the folder.
chmodSync(work, 0o755);
afterAll(() => rmSync(work, { recursive: true, force: true }));

it('keeps users, sessions and rows from one run to the next', async () => {
  const database = join(work, 'account-database');
  const first = await startStandin(['--database-dir', database]);
  const email = uniqueEmail('kept');
  let session: { refreshToken: string; userId: string; integrationId: string };
  try {
    const owner = await signIn(first, email);
    const { data } = await owner.client
      .from('integrations')
      .insert({ user_id: owner.user.id, integration_platform: 'kevra', api_key: 'ciphertext' })
      .select('id')
      .single();
    session = { refreshToken: owner.refreshToken, userId: owner.user.id, integrationId: data!.id };
  } finally {
    await first.stop();
  }

  const second = await startStandin(['--database-dir', database]);
  try {
    const client = accountClient(second);
    const renewed = await client.auth.refreshSession({ refresh_token: session.refreshToken });
    expect(renewed.error).toBeNull();
    expect(renewed.data.user?.id).toBe(session.userId);
    const own = await client.from('integrations').select('id, api_key');
    expect(own.data).toEqual([{ id: session.integrationId, api_key: 'ciphertext' }]);
    // The configured salts are not added twice.
    expect((await client.from('salt_table').select('salt_version')).data).toHaveLength(2);
  } finally {
    await second.stop();
  }
}, 60_000);
