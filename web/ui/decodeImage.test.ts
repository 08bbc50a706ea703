import { afterEach, describe, expect, it, vi } from 'vitest';
import { DECODER_SOURCE, decodeImage } from './decodeImage';

afterEach(() => {
  vi.unstubAllGlobals();
});

const FLIPPED: ImageBitmapOptions = { imageOrientation: 'flipY' };

// Runs the worker's source text with nothing but the globals a worker has,
// so that a reference to anything of the page's module fails here.
function workerHandler(globals: { fetch: unknown; createImageBitmap: unknown; postMessage: unknown }) {
  const make = new Function(
    'fetch',
    'createImageBitmap',
    'postMessage',
    `let onmessage;\n${DECODER_SOURCE}\nreturn onmessage;`,
  );
  return make(globals.fetch, globals.createImageBitmap, globals.postMessage) as (event: {
    data: { url: string; options: ImageBitmapOptions };
  }) => Promise<void>;
}

describe('the image decoding worker', () => {
  it.each([
    ['hands the bitmap, decoded as asked, over', 200, { bitmap: 'flipped' }, ['flipped']],
    ['reports a failed fetch by its text', 404, { error: 'app://localhost/earth.jpg: 404' }, undefined],
  ])('%s', async (_, status, message, transfer) => {
    const posted: unknown[][] = [];
    const onmessage = workerHandler({
      fetch: async () => new Response('jpeg', { status }),
      createImageBitmap: async (_blob: Blob, options: ImageBitmapOptions) =>
        options.imageOrientation === 'flipY' ? 'flipped' : 'unflipped',
      postMessage: (...args: unknown[]) => posted.push(args),
    });
    await onmessage({ data: { url: 'app://localhost/earth.jpg', options: FLIPPED } });
    expect(posted).toEqual([transfer ? [message, transfer] : [message]]);
  });
});

class FakeWorker {
  static last: FakeWorker;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { message: string }) => void) | null = null;
  posted: unknown[] = [];
  terminated = false;
  constructor(readonly url: string) {
    FakeWorker.last = this;
  }
  postMessage(data: unknown) {
    this.posted.push(data);
  }
  terminate() {
    this.terminated = true;
  }
}

describe('decodeImage', () => {
  it("asks a worker with the image's whole address and ends it with its answer", async () => {
    vi.stubGlobal('Worker', FakeWorker);
    const decoded = decodeImage('/earth-normal.jpg', FLIPPED);
    const worker = FakeWorker.last;
    expect(worker.url).toMatch(/^blob:/);
    expect(worker.posted).toEqual([{ url: new URL('/earth-normal.jpg', document.baseURI).href, options: FLIPPED }]);
    worker.onmessage!({ data: { bitmap: 'bitmap' } });
    await expect(decoded).resolves.toBe('bitmap');
    expect(worker.terminated).toBe(true);

    const failed = decodeImage('/missing.jpg', FLIPPED);
    FakeWorker.last.onmessage!({ data: { error: 'app://localhost/missing.jpg: 404' } });
    await expect(failed).rejects.toThrow('missing.jpg: 404');
    expect(FakeWorker.last.terminated).toBe(true);
  });

  it('decodes on the page when the worker itself fails', async () => {
    vi.stubGlobal('Worker', FakeWorker);
    vi.stubGlobal('fetch', async () => new Response('jpeg'));
    vi.stubGlobal('createImageBitmap', async () => 'decoded here');
    const decoded = decodeImage('/earth-normal.jpg', FLIPPED);
    FakeWorker.last.onerror!({ message: 'could not start' });
    await expect(decoded).resolves.toBe('decoded here');
    expect(FakeWorker.last.terminated).toBe(true);
  });
});
