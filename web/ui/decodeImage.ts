// Fetches and decodes an image into an ImageBitmap. Self-contained: a worker
// runs this function's own source text.
export async function fetchBitmap(url: string, options: ImageBitmapOptions): Promise<ImageBitmap> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return createImageBitmap(await response.blob(), options);
}

type DecodeAnswer = { bitmap: ImageBitmap; error?: undefined } | { bitmap?: undefined; error: string };

// What a decoding worker runs: an image's address and the decoding options
// in, its bitmap (handed over, not copied) or the failure's text out.
export const DECODER_SOURCE = `const fetchBitmap = ${fetchBitmap.toString()};
onmessage = ({ data }) =>
  fetchBitmap(data.url, data.options).then(
    (bitmap) => postMessage({ bitmap }, [bitmap]),
    (error) => postMessage({ error: String((error && error.message) || error) }),
  );`;

let decoderUrl: string | null = null;

function startDecoder(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    decoderUrl ??= URL.createObjectURL(new Blob([DECODER_SOURCE], { type: 'text/javascript' }));
    return new Worker(decoderUrl);
  } catch {
    return null;
  }
}

// The image, fetched and decoded by a worker of its own where the page can
// start one, else on the page's thread. WebKit decodes an image on the thread
// that asks for it, at its full size: an 8-megapixel JPEG takes a thread a
// quarter of a second, a 2048 x 2048 PNG a tenth.
export function decodeImage(url: string, options: ImageBitmapOptions): Promise<ImageBitmap> {
  const worker = startDecoder();
  if (!worker) return fetchBitmap(url, options);
  return new Promise<ImageBitmap>((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<DecodeAnswer>) => {
      worker.terminate();
      if (data.bitmap) resolve(data.bitmap);
      else reject(new Error(data.error));
    };
    // The worker itself failed (not the image): the page decodes it after all.
    worker.onerror = () => {
      worker.terminate();
      fetchBitmap(url, options).then(resolve, reject);
    };
    // A worker made from a blob has no base to resolve the page's paths against.
    worker.postMessage({ url: new URL(url, document.baseURI).href, options });
  });
}
