// The update feed as the self-update service meets it: the endpoint and query of the
// application configuration, a manifest signed with minisign, and the download modes.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { httpsRequest } from './helpers/https';
import { type Standin, startStandin } from './helpers/standin';

let standin: Standin;
beforeAll(async () => {
  standin = await startStandin();
});
afterEach(() => standin.control('DELETE', 'control'));
afterAll(() => standin.stop());

const feedUrl = (current: string, target = 'darwin', arch = 'aarch64') =>
  `${standin.updatesUrl}/api/tauri/updates?appname=veltrano&target=${target}&arch=${arch}&current_version=${current}`;

// Verifies bytes against a manifest signature with Debian's minisign and the feed's public key.
function minisignAccepts(bytes: Buffer, manifestSignature: string): boolean {
  const dir = mkdtempSync(join(tmpdir(), 'standin-verify-'));
  writeFileSync(join(dir, 'archive'), bytes);
  writeFileSync(join(dir, 'archive.minisig'), Buffer.from(manifestSignature, 'base64'));
  writeFileSync(join(dir, 'key.pub'), Buffer.from(standin.updatePublicKey, 'base64'));
  try {
    execFileSync('minisign', ['-Vq', '-p', join(dir, 'key.pub'), '-m', join(dir, 'archive')], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

async function manifestFor(current: string) {
  const res = await httpsRequest(feedUrl(current), standin.caFile);
  return { status: res.status, text: res.body.toString() };
}

describe('the manifest', () => {
  it('answers 204 when the running version is the newest', async () => {
    expect((await manifestFor('0.3.0')).status).toBe(204);
    expect((await manifestFor('1.0.0')).status).toBe(204);
  });

  it('offers the newest release with a signature minisign accepts for its archive', async () => {
    const { status, text } = await manifestFor('0.2.12');
    expect(status).toBe(200);
    const manifest = JSON.parse(text);
    expect(Object.keys(manifest)).toEqual(['version', 'notes', 'pub_date', 'url', 'signature']);
    expect(manifest.version).toBe('0.3.0');
    expect(Number.isNaN(Date.parse(manifest.pub_date))).toBe(false);
    expect(standin.updatePublicKey).toHaveLength(152);

    const archive = await httpsRequest(manifest.url, standin.caFile);
    expect(archive.status).toBe(200);
    expect(minisignAccepts(archive.body, manifest.signature)).toBe(true);
    // The signature binds the archive to the product and the version offered.
    const trusted = Buffer.from(manifest.signature, 'base64').toString().split('\n')[2];
    expect(trusted).toBe('trusted comment: product:veltrano version:0.3.0');
  });

  it('receives the query in the configured order', async () => {
    await standin.control('DELETE', 'requests');
    await manifestFor('0.2.12');
    const [logged] = await standin.requests({ listener: 'updates' });
    expect(logged.path).toBe('/api/tauri/updates');
    expect(logged.query).toBe('appname=veltrano&target=darwin&arch=aarch64&current_version=0.2.12');
  });

  it('refuses a query without a semantic current version or for another application', async () => {
    expect((await manifestFor('latest')).status).toBe(400);
    const other = await httpsRequest(feedUrl('0.2.12').replace('appname=veltrano', 'appname=other'), standin.caFile);
    expect(other.status).toBe(404);
  });
});

describe('failure modes', () => {
  it('serves a manifest that is not JSON, or one without a version', async () => {
    await standin.control('POST', 'control', { update_feed: { mode: 'malformed' } });
    const malformed = await manifestFor('0.2.12');
    expect(malformed.status).toBe(200);
    expect(() => JSON.parse(malformed.text)).toThrow();

    await standin.control('POST', 'control', { update_feed: { mode: 'missing-version' } });
    const versionless = JSON.parse((await manifestFor('0.2.12')).text);
    expect(versionless.version).toBeUndefined();
    expect(versionless.url).toMatch(/\/download\//);
  });

  it('serves a signature that minisign refuses', async () => {
    await standin.control('POST', 'control', { update_feed: { mode: 'bad-signature' } });
    const manifest = JSON.parse((await manifestFor('0.2.12')).text);
    const archive = await httpsRequest(manifest.url, standin.caFile);
    expect(minisignAccepts(archive.body, manifest.signature)).toBe(false);
  });

  it('drip-feeds the whole archive in separate steps', async () => {
    const manifest = JSON.parse((await manifestFor('0.2.12')).text);
    const whole = await httpsRequest(manifest.url, standin.caFile);
    await standin.control('POST', 'control', {
      update_feed: { mode: 'drip', drip_bytes: 32768, drip_interval_ms: 20 },
    });
    const dripped = await httpsRequest(manifest.url, standin.caFile);
    expect(dripped.headers['content-length']).toBe(String(whole.body.length));
    expect(dripped.body.equals(whole.body)).toBe(true);
    expect(dripped.chunks).toBeGreaterThanOrEqual(Math.floor(whole.body.length / 32768));
  });

  it('cuts a download short after announcing its full length', async () => {
    const manifest = JSON.parse((await manifestFor('0.2.12')).text);
    await standin.control('POST', 'control', { update_feed: { mode: 'truncated', truncate_ratio: 0.5 } });
    const cut = await httpsRequest(manifest.url, standin.caFile);
    expect(cut.error).toBeDefined();
    expect(cut.body.length).toBeLessThan(Number(cut.headers['content-length']));
    expect(minisignAccepts(cut.body, manifest.signature)).toBe(false);
  });
});

describe('a release with its manifest entry, as scripts/release.sh writes it', () => {
  const entry = {
    version: '0.4.0',
    notes: 'From the release command',
    pub_date: '2026-01-02T03:04:05Z',
    url: 'https://127.0.0.1:18332/download/veltrano-0.4.0-linux-x86_64.tar.gz',
    signature: Buffer.from(
      'untrusted comment: x\nRWQsig\ntrusted comment: product:veltrano version:0.4.0\nglobal\n',
    ).toString('base64'),
  };
  const entryText = JSON.stringify(entry, null, 2) + '\n';
  let released: Standin;
  beforeAll(async () => {
    const dir = mkdtempSync(join(tmpdir(), 'standin-release-'));
    const archive = join(dir, 'veltrano-0.4.0-linux-x86_64.tar.gz');
    writeFileSync(archive, 'archive bytes');
    writeFileSync(`${archive}.minisig`, Buffer.from(entry.signature, 'base64'));
    writeFileSync(`${archive}.json`, entryText);
    released = await startStandin(['--updates-dir', dir]);
  });
  afterEach(() => released.control('DELETE', 'control'));
  afterAll(() => released.stop());

  const manifestText = async () =>
    (
      await httpsRequest(
        `${released.updatesUrl}/api/veltrano-shell/updates?appname=veltrano&target=linux&arch=x86_64&current_version=0.2.12`,
        released.caFile,
      )
    ).body.toString();

  it('serves the entry as it is, for its target and architecture only', async () => {
    expect(await manifestText()).toBe(entryText);
    const other = await httpsRequest(
      feedUrl('0.2.12', 'linux', 'aarch64').replace(standin.updatesUrl, released.updatesUrl),
      released.caFile,
    );
    expect(other.status).toBe(204);
  });

  it('still spoils it in the failure modes', async () => {
    await released.control('POST', 'control', { update_feed: { mode: 'missing-version' } });
    const { version, ...rest } = entry;
    expect(version).toBe('0.4.0');
    expect(JSON.parse(await manifestText())).toEqual(rest);
    await released.control('POST', 'control', { update_feed: { mode: 'bad-signature' } });
    const spoilt = JSON.parse(await manifestText());
    expect(spoilt.signature).not.toBe(entry.signature);
    expect({ ...spoilt, signature: entry.signature }).toEqual(entry);
  });
});
