import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadUploadOnceTexture } from './globePlatform';

class FakeBitmap {
  closed = false;
  readonly width = 4;
  readonly height = 2;
  close(): void {
    this.closed = true;
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function serve(answer: () => Promise<Response>, decode: (blob: Blob, options: ImageBitmapOptions) => Promise<unknown>) {
  const requested: string[] = [];
  const decodeOptions: ImageBitmapOptions[] = [];
  vi.stubGlobal('fetch', (url: string) => {
    requested.push(url);
    return answer();
  });
  vi.stubGlobal('createImageBitmap', (blob: Blob, options: ImageBitmapOptions) => {
    decodeOptions.push(options);
    return decode(blob, options);
  });
  return { requested, decodeOptions };
}

describe('globe textures', () => {
  it('decodes flipped into a bitmap, reports it loaded, and closes and drops the bitmap once uploaded', async () => {
    const bitmap = new FakeBitmap();
    const { requested, decodeOptions } = serve(
      async () => new Response('jpeg bytes', { headers: { 'Content-Type': 'image/jpeg' } }),
      async () => bitmap,
    );
    const loaded = vi.fn();
    const texture = loadUploadOnceTexture('/earth-normal.jpg', loaded);
    expect(texture.flipY).toBe(false);
    await vi.waitFor(() => expect(loaded).toHaveBeenCalledTimes(1));
    expect(requested).toEqual(['/earth-normal.jpg']);
    expect(decodeOptions[0]).toMatchObject({ imageOrientation: 'flipY' });
    expect(texture.image).toBe(bitmap);
    expect(texture.version).toBeGreaterThan(0); // marked for upload

    // What the renderer calls once the image is in the GL.
    texture.onUpdate?.(texture);
    expect(bitmap.closed).toBe(true);
    expect(texture.image).toBeNull();
    expect(texture.onUpdate).toBeNull();
  });

  it('uploads only once the page is free, and never for a texture taken down before', async () => {
    let held = 0;
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.spyOn(performance, 'now').mockImplementation(() => Date.now() + held);
    const bitmaps = [new FakeBitmap(), new FakeBitmap()];
    serve(
      async () => new Response('jpeg bytes'),
      async () => bitmaps.shift(),
    );
    try {
      const loaded = vi.fn();
      const texture = loadUploadOnceTexture('/earth-normal.jpg', loaded);
      const dropped = loadUploadOnceTexture('/earth-dark-grey.jpg', loaded);
      const droppedBitmap = bitmaps[1];
      await vi.waitFor(() => expect(vi.getTimerCount()).toBe(2));
      // A long task: the page was busy when the timers came due.
      held += 500;
      await vi.advanceTimersByTimeAsync(50);
      expect(texture.image).toBeNull();
      dropped.dispose();
      expect(droppedBitmap.closed).toBe(true);
      await vi.advanceTimersByTimeAsync(100);
      expect(loaded).toHaveBeenCalledTimes(1);
      expect(texture.image).not.toBeNull();
      expect(dropped.image).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('leaves a texture that cannot be decoded without an image, reporting nothing loaded', async () => {
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    serve(
      async () => new Response('not found', { status: 404 }),
      async () => {
        throw new DOMException('The source image could not be decoded.', 'InvalidStateError');
      },
    );
    const loaded = vi.fn();
    const texture = loadUploadOnceTexture('/missing.jpg', loaded);
    await vi.waitFor(() => expect(failed).toHaveBeenCalled());
    expect(loaded).not.toHaveBeenCalled();
    expect(texture.version).toBe(0);
  });
});
