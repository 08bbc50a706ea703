// The dark-grey colour map: grey land on a near-black sea.
import sharp from 'sharp';
import { COLOUR_JPEG, LAND_COLOUR, SEA_COLOUR } from './settings.mjs';
import { landSvg } from './land-shapes.mjs';

export async function colourMapJpeg(pathData, width, height) {
  const svg = landSvg(pathData, width, height, { fill: LAND_COLOUR, background: SEA_COLOUR });
  return sharp(svg, { unlimited: true }).flatten({ background: SEA_COLOUR }).removeAlpha().jpeg(COLOUR_JPEG).toBuffer();
}
