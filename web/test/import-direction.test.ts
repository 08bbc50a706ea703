// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { describe, expect, it } from 'vitest';

// Imports flow one way: shared -> data -> dashboard -> app. A module may use
// its own layer and those before it, never a later one.
const WEB = resolve(import.meta.dirname, '..');
const LAYERS = ['shared', 'data', 'dashboard', 'app'];

function sourceFiles(directory: string): string[] {
  return readdirSync(directory, { withFileTypes: true }).flatMap((entry) => {
    const path = join(directory, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    const isSource = /\.(ts|tsx)$/.test(entry.name) && !/\.test\.(ts|tsx)$/.test(entry.name);
    return isSource ? [path] : [];
  });
}

function layerOf(path: string): number {
  return LAYERS.indexOf(relative(WEB, path).split(sep)[0]);
}

function importedPaths(file: string): string[] {
  const text = readFileSync(file, 'utf8');
  const specifiers = [...text.matchAll(/(?:from\s+|import\s*\(\s*)['"]([^'"]+)['"]/g)].map((match) => match[1]);
  return specifiers.flatMap((specifier) => {
    if (specifier.startsWith('@/')) return [join(WEB, specifier.slice(2))];
    if (specifier.startsWith('.')) return [resolve(dirname(file), specifier)];
    return []; // packages
  });
}

describe('import direction', () => {
  it('no module imports from a later layer', () => {
    const violations = LAYERS.flatMap((layer) => sourceFiles(join(WEB, layer))).flatMap((file) =>
      importedPaths(file)
        .filter((target) => layerOf(target) > layerOf(file))
        .map((target) => `${relative(WEB, file)} -> ${relative(WEB, target)}`),
    );
    expect(violations).toEqual([]);
  });
});
