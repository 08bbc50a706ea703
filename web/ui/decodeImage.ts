import { decodeFlipped } from './decodeFlipped';

type DecodeAnswer = { bitmap: ImageBitmap; error?: undefined } | { bitmap?: undefined; error: string };

// What a decoding worker runs: one image's address in, its bitmap (handed
// over, not copied) or the failure's text out.
export const DECODER_SOURCE = `const decodeFlipped = ${decodeFlipped.toString()};
onmessage = ({ data }) =>
  decodeFlipped(data).then(
    (bitmap) => postMessage({ bitmap }, [bitmap]),
    (error) => postMessage({ error: String((error && error.message) || error) }),
  );`;

let decoderUrl: string | null = null;

// The texture's image, fetched and decoded by a worker of its own where the
// page can start one (WebKit decodes an ImageBitmap on the thread that asks
// for it, and an 8-megapixel JPEG takes a thread a quarter of a second),
// else on the page's thread.
export function decodeTexture(url: string): Promise<ImageBitmap> {
  const worker = startDecoder();
  if (!worker) return decodeFlipped(url);
  return new Promise<ImageBitmap>((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<DecodeAnswer>) => {
      worker.terminate();
      if (data.bitmap) resolve(data.bitmap);
      else reject(new Error(data.error));
    };
    // The worker itself failed (not the image): the page decodes it after all.
    worker.onerror = () => {
      worker.terminate();
      decodeFlipped(url).then(resolve, reject);
    };
    // A worker made from a blob has no base to resolve the page's paths against.
    worker.postMessage(new URL(url, document.baseURI).href);
  });
}

function startDecoder(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    decoderUrl ??= URL.createObjectURL(new Blob([DECODER_SOURCE], { type: 'text/javascript' }));
    return new Worker(decoderUrl);
  } catch {
    return null;
  }
}
