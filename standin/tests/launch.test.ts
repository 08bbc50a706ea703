// Suites that need the stand-in fail when its program is missing, rather than skip; the stand-in
// itself says in one line why it cannot start its database.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, inject, it } from 'vitest';

import { launchStandin } from '../client/standin-process';

it('refuses to launch a stand-in program that does not exist, naming where it looked', async () => {
  const bin = '/nonexistent/build/standin/standin';
  await expect(launchStandin(bin, [])).rejects.toThrow(
    `stand-in binary not found at ${bin}: build it with ./scripts/build.sh`,
  );
});

it('says in one line that PostgreSQL is missing, and exits non-zero', async () => {
  const empty = mkdtempSync(join(tmpdir(), 'no-postgres-'));
  try {
    const launched = launchStandin(inject('standin').bin, ['--port', '0', '--postgres-bin', empty]);
    await expect(launched).rejects.toThrow(
      new RegExp(
        `^stand-in exited with 2: standin: PostgreSQL 15 is not installed \\(${empty}/postgres is missing\\); ` +
          "install Debian's packages postgresql and postgresql-15-pgtap\\n$",
      ),
    );
  } finally {
    rmSync(empty, { recursive: true, force: true });
  }
});
