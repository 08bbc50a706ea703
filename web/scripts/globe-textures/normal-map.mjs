// Tangent-space normal map from a smoothed land mask: land is a low plateau
// whose coasts slope down to the sea, so the lights pick out the coastlines.
// Stored the usual way (x east, y north, z out of the surface; each component
// mapped from -1..1 to 0..255); it is data, to be sampled linearly.
import sharp from 'sharp';
import { NORMAL_JPEG, RELIEF_BLUR_SIGMA_PX, RELIEF_STRENGTH } from './settings.mjs';
import { landSvg } from './land-shapes.mjs';

async function heightField(pathData, width, height) {
  const svg = landSvg(pathData, width, height, { fill: '#ffffff', background: '#000000' });
  const { data } = await sharp(svg, { unlimited: true })
    .flatten({ background: '#000000' })
    .greyscale()
    .blur(RELIEF_BLUR_SIGMA_PX)
    .raw()
    .toBuffer({ resolveWithObject: true });
  const heights = new Float32Array(width * height);
  for (let i = 0; i < heights.length; i++) heights[i] = data[i] / 255;
  return heights;
}

// Central differences; columns wrap around the antimeridian, rows clamp at
// the poles. Image rows run southward, so the northward slope is the
// negated row difference.
export function normalsFromHeights(heights, width, height, strength) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; row++) {
    const north = Math.max(row - 1, 0) * width;
    const south = Math.min(row + 1, height - 1) * width;
    const here = row * width;
    for (let col = 0; col < width; col++) {
      const west = (col + width - 1) % width;
      const east = (col + 1) % width;
      const slopeEast = (heights[here + east] - heights[here + west]) / 2;
      const slopeNorth = (heights[north + col] - heights[south + col]) / 2;
      let x = -slopeEast * strength;
      let y = -slopeNorth * strength;
      let z = 1;
      const length = Math.hypot(x, y, z);
      x /= length;
      y /= length;
      z /= length;
      const out = (here + col) * 3;
      rgb[out] = Math.round((x * 0.5 + 0.5) * 255);
      rgb[out + 1] = Math.round((y * 0.5 + 0.5) * 255);
      rgb[out + 2] = Math.round((z * 0.5 + 0.5) * 255);
    }
  }
  return rgb;
}

export async function normalMapJpeg(pathData, width, height) {
  const heights = await heightField(pathData, width, height);
  const rgb = normalsFromHeights(heights, width, height, RELIEF_STRENGTH);
  return sharp(rgb, { raw: { width, height, channels: 3 } })
    .jpeg(NORMAL_JPEG)
    .toBuffer();
}
