// The land of the world as one SVG path on an equirectangular canvas:
// longitude -180..180 left to right, latitude 90..-90 top to bottom, the
// layout of the sphere's texture coordinates.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { geoEquirectangular, geoPath } from 'd3-geo';

const require = createRequire(import.meta.url);

export const LAND_DATA_FILE = require.resolve('@geo-maps/countries-land-10km/map.geo.json');

export function readLand() {
  return JSON.parse(readFileSync(LAND_DATA_FILE, 'utf8'));
}

export function landPathData(land, width, height) {
  const projection = geoEquirectangular()
    .scale(width / (2 * Math.PI))
    .translate([width / 2, height / 2])
    .precision(0.1);
  // One path for every country: with the non-zero rule, shared borders do not
  // leave anti-aliasing seams the way separately filled shapes would.
  const countries = geoPath(projection).digits(2)(land) ?? '';
  return countries + southPolarCap(projection, width, height);
}

// The land polygons end where web maps end, at 85.05 degrees south, so the
// ice around the South Pole is missing from them: everything south of that
// line is land.
const WEB_MAP_SOUTH_LIMIT = -85.05;

function southPolarCap(projection, width, height) {
  // Half a pixel of overlap so the cap meets Antarctica without a seam.
  const top = (projection([0, WEB_MAP_SOUTH_LIMIT])[1] - 0.5).toFixed(2);
  return `M0,${top}H${width}V${height}H0Z`;
}

export function landSvg(pathData, width, height, { fill, background }) {
  const backdrop = background ? `<rect width="${width}" height="${height}" fill="${background}"/>` : '';
  return Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
      backdrop +
      `<path d="${pathData}" fill="${fill}" fill-rule="nonzero"/>` +
      `</svg>`,
  );
}
