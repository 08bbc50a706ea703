// WebGL does not flip ImageBitmaps on upload: they are flipped while decoding.
// Self-contained: a worker runs this function's own source text.
export async function decodeFlipped(url: string): Promise<ImageBitmap> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return createImageBitmap(await response.blob(), { imageOrientation: 'flipY', premultiplyAlpha: 'none' });
}
