// Copies the font files from their npm packages into app/fonts so that
// next/font/local can bundle them; the build never fetches a font.
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const target = join(here, '..', 'app', 'fonts');

// Some packages do not export package.json, so walk up from the node_modules
// folders that Node itself would search.
function packageDir(name) {
  for (const base of require.resolve.paths(name) ?? []) {
    const candidate = join(base, name);
    if (existsSync(join(candidate, 'package.json'))) return candidate;
  }
  throw new Error(`package ${name} is not installed`);
}

const FONT_FILES = [
  ['geist', 'dist/fonts/geist-sans/Geist-Variable.woff2'],
  ['geist', 'dist/fonts/geist-mono/GeistMono-Variable.woff2'],
  ['@fontsource/inria-serif', 'files/inria-serif-latin-400-normal.woff2'],
  ['@fontsource/inria-serif', 'files/inria-serif-latin-ext-400-normal.woff2'],
  ['@fontsource/inria-serif', 'files/inria-serif-latin-700-normal.woff2'],
  ['@fontsource/inria-serif', 'files/inria-serif-latin-ext-700-normal.woff2'],
  ['@fontsource/anonymous-pro', 'files/anonymous-pro-latin-400-normal.woff2'],
  ['@fontsource/black-han-sans', 'files/black-han-sans-latin-400-normal.woff2'],
];

mkdirSync(target, { recursive: true });
for (const [pkg, file] of FONT_FILES) {
  const source = join(packageDir(pkg), file);
  copyFileSync(source, join(target, file.split('/').pop()));
}
