import { createDecipheriv, hkdfSync } from 'node:crypto';
import { accessSync, constants, readdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DesktopApp } from '../support/desktop-app';

// Independent of the native code: HKDF-SHA256 (salt = ikm = salt text,
// info = version) and AES-256-GCM over nonce | ciphertext | tag.
function decryptKey(encrypted: string, salt: string, version: string): string {
  const sealed = Buffer.from(encrypted, 'base64');
  const key = Buffer.from(hkdfSync('sha256', salt, salt, version, 32));
  const decipher = createDecipheriv('aes-256-gcm', key, sealed.subarray(0, 12));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(12, sealed.length - 16)), decipher.final()]).toString('utf8');
}

// A DRM render node this user may open: a GPU to render on.
function hasGpu(): boolean {
  try {
    return readdirSync('/dev/dri').some((name) => {
      if (!name.startsWith('renderD')) return false;
      try {
        accessSync(`/dev/dri/${name}`, constants.R_OK | constants.W_OK);
        return true;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

const post = (cmd: string, args: unknown) =>
  `const reply = await window.webkit.messageHandlers.veltrano.postMessage(${JSON.stringify({ cmd, args })});
   return reply;`;

describe('the desktop window', () => {
  let app: DesktopApp;

  beforeAll(async () => {
    app = await DesktopApp.start();
    await app.waitFor(`return location.href === 'app://localhost/' && document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await app?.quit();
  });

  it('serves the start page from the embedded export', async () => {
    expect(await app.run(`return document.title`)).toBe('Veltrano');
    expect(await app.run(`return document.querySelector('meta[name="description"]').content`)).toBe(
      'AI-powered business dashboard for tour management',
    );
    await app.screenshot('start-page');
  });

  it('answers the application commands and rejects unknown ones', async () => {
    expect(await app.run(post('is_desktop', {}))).toEqual({ ok: true, value: true });
    expect(await app.run(post('is_desktop ', {}))).toEqual({
      ok: false,
      error: 'Command is_desktop  not found',
      code: 'not_found',
    });
    expect(await app.run(post('encrypt_api_key', { plain: 'k', version: '1' }))).toEqual({
      ok: false,
      error: 'invalid args `salt` for command `encrypt_api_key`: command encrypt_api_key missing required key salt',
      code: 'invalid_args',
    });
  });

  it('encrypts a key that the test decrypts on its own', async () => {
    const plain = 'kevra_live_Ünïcødé_0123456789';
    const reply = await app.run<{ ok: boolean; value: [string, string] }>(
      post('encrypt_api_key', { plain, salt: 'c0ffee-salt', version: '4' }),
    );
    expect(reply.ok).toBe(true);
    expect(reply.value[1]).toBe('4');
    expect(decryptKey(reply.value[0], 'c0ffee-salt', '4')).toBe(plain);
  });

  // Without a GPU, compositing would run on Mesa's software rasteriser: the
  // page is drawn directly instead. The media feature is true only for a
  // page whose layers are composited.
  it('composites the page on a GPU only when the machine has one', async () => {
    const composited = await app.run<boolean>(`return matchMedia('(-webkit-transform-3d)').matches`);
    expect(composited).toBe(hasGpu());
  });

  it('serves route payloads as plain text and documents as HTML', async () => {
    const types = await app.run<string[]>(`
      const paths = ['/dashboard/index.txt', '/dashboard/__next.!KGFwcCk.txt', '/dashboard/'];
      return Promise.all(paths.map(async (p) => (await fetch(p)).headers.get('content-type')));`);
    expect(types).toEqual(['text/plain', 'text/plain', 'text/html']);
  });

  it('opens the frameless 1700 x 900 window titled "Veltrano" with its minimum size', () => {
    const { width, height } = app.windowGeometry();
    expect(width).toBe(1700);
    expect(height).toBe(900);
    const properties = app.x11('xprop', [
      '-id',
      app.windowIds()[0],
      'WM_NAME',
      'WM_CLASS',
      'WM_NORMAL_HINTS',
      '_MOTIF_WM_HINTS',
    ]);
    expect(properties).toContain('WM_NAME(STRING) = "Veltrano"');
    // The class the desktop entry's StartupWMClass names, whatever the
    // executable is called (here the test harness).
    expect(properties).toContain('WM_CLASS(STRING) = "veltrano", "veltrano"');
    expect(properties).toMatch(/program specified minimum size: 800 by 600/);
    // Motif hints: flags, functions, decorations = 0 (no system frame).
    expect(properties).toMatch(/_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0/);
    // The application's 32 x 32 icon, set once the first page has loaded.
    const icon = app.x11('xprop', ['-id', app.windowIds()[0], '_NET_WM_ICON']);
    expect(icon).toContain('_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32):');
  });

  it('resizes from its edge, but not below the minimum size', async () => {
    const geometry = () => app.windowGeometry();
    const drag = (fromX: number, fromY: number, toX: number, toY: number) =>
      app.xdotool([
        'mousemove',
        String(fromX),
        String(fromY),
        'mousedown',
        '1',
        'sleep',
        '0.2',
        'mousemove',
        String(toX),
        String(toY),
        'sleep',
        '0.2',
        'mouseup',
        '1',
        'sleep',
        '0.3',
      ]);
    const start = geometry();
    const rightEdge = start.x + start.width - 2;
    const middle = start.y + Math.round(start.height / 2);

    drag(rightEdge, middle, rightEdge - 200, middle);
    await expect.poll(() => geometry().width, { timeout: 5_000 }).toBeLessThan(start.width - 150);

    const narrower = geometry();
    drag(narrower.x + narrower.width - 2, middle, narrower.x + 300, middle);
    await expect.poll(() => geometry().width, { timeout: 5_000 }).toBe(800);
  });
});
