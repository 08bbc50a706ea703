// Generates the globe's colour and normal maps into public/ from the land
// data package. The result is cached under cache/globe-textures/, keyed by a
// hash of this generator, the land data and the image library's version, so a
// rebuild only copies the files.
import { createHash } from 'node:crypto';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const webDir = join(here, '..');
const generatorDir = join(here, 'globe-textures');
const publicDir = join(webDir, 'public');

const { LAND_DATA_FILE } = await import('./globe-textures/land-shapes.mjs');
const { OUTPUT_FILES, TEXTURE_HEIGHT, TEXTURE_WIDTH } = await import('./globe-textures/settings.mjs');

// Some packages do not export package.json: read it from the folder that Node
// would resolve the package from.
function packageVersion(name) {
  for (const base of require.resolve.paths(name) ?? []) {
    const file = join(base, name, 'package.json');
    if (existsSync(file)) return JSON.parse(readFileSync(file, 'utf8')).version;
  }
  throw new Error(`package ${name} is not installed`);
}

function cacheKey() {
  const hash = createHash('sha256');
  const sources = [
    fileURLToPath(import.meta.url),
    ...readdirSync(generatorDir)
      .sort()
      .map((name) => join(generatorDir, name)),
  ];
  for (const file of sources) hash.update(file.slice(webDir.length)).update(readFileSync(file));
  hash.update(readFileSync(LAND_DATA_FILE));
  for (const name of ['sharp', 'd3-geo']) hash.update(`${name} ${packageVersion(name)}`);
  return hash.digest('hex').slice(0, 16);
}

async function generate(targetDir) {
  const { colourMapJpeg } = await import('./globe-textures/colour-map.mjs');
  const { normalMapJpeg } = await import('./globe-textures/normal-map.mjs');
  const { landPathData, readLand } = await import('./globe-textures/land-shapes.mjs');
  const pathData = landPathData(readLand(), TEXTURE_WIDTH, TEXTURE_HEIGHT);
  // Written to a side folder and moved into place whole, so an interrupted
  // run never leaves a half-filled cache entry behind.
  const partial = `${targetDir}.partial-${process.pid}`;
  mkdirSync(partial, { recursive: true });
  writeFileSync(join(partial, OUTPUT_FILES.colour), await colourMapJpeg(pathData, TEXTURE_WIDTH, TEXTURE_HEIGHT));
  writeFileSync(join(partial, OUTPUT_FILES.normal), await normalMapJpeg(pathData, TEXTURE_WIDTH, TEXTURE_HEIGHT));
  renameSync(partial, targetDir);
}

const started = Date.now();
const cacheDir = join(webDir, 'cache', 'globe-textures');
const key = cacheKey();
const entry = join(cacheDir, key);
const cached = Object.values(OUTPUT_FILES).every((name) => existsSync(join(entry, name)));
if (!cached) {
  rmSync(entry, { recursive: true, force: true });
  await generate(entry);
  // Entries of older generators or data are never read again.
  for (const name of readdirSync(cacheDir))
    if (name !== key) rmSync(join(cacheDir, name), { recursive: true, force: true });
}

mkdirSync(publicDir, { recursive: true });
for (const name of Object.values(OUTPUT_FILES)) {
  const source = join(entry, name);
  const target = join(publicDir, name);
  // Leave an identical file untouched so the export sees no change.
  if (existsSync(target) && readFileSync(target).equals(readFileSync(source))) continue;
  copyFileSync(source, target);
}
console.log(
  `globe textures ${cached ? 'from cache' : 'generated'} (${TEXTURE_WIDTH} x ${TEXTURE_HEIGHT}) in ${Date.now() - started} ms`,
);
