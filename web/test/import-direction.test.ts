// @vitest-environment node
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { describe, expect, it } from 'vitest';

// Imports flow one way: shared -> data -> dashboard -> app. A module may use
// its own layer and those before it, never a later one. Inside the dashboard
// the same holds for its folders, lens framework -> lens chrome -> lenses ->
// page, with the analytics and the globe below them all; and no lens imports
// another lens, only its own folder and the lenses' shared folders.
const WEB = resolve(import.meta.dirname, '..');
const LAYERS = ['shared', 'data', 'dashboard', 'app'];
const DASHBOARD_LAYERS = ['analytics', 'globe', 'framework', 'chrome', 'lenses', 'page'];
const SHARED_LENS_FOLDERS = new Set(['shared', 'test-support']);
const SKIPPED = new Set(['node_modules', '.next', 'cache', 'public']);

// Test files, the folders of helpers only tests use, and the folder of the
// data layer's integration tests with their stand-in session.
const TEST_FOLDERS = new Set(['test', 'test-support', 'integration']);
const isTestFile = (path: string) => /\.test\.(ts|tsx)$/.test(path);
const isTestCode = (path: string) =>
  isTestFile(path) ||
  relative(WEB, path)
    .split(sep)
    .some((part) => TEST_FOLDERS.has(part));

function sourceFiles(directory: string): string[] {
  return readdirSync(directory, { withFileTypes: true }).flatMap((entry) => {
    const path = join(directory, entry.name);
    if (entry.isDirectory()) return SKIPPED.has(entry.name) ? [] : sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [path] : [];
  });
}

// The file an import names, tried as TypeScript does; null for packages.
function resolveModule(path: string): string | null {
  const candidates = [path, `${path}.ts`, `${path}.tsx`, join(path, 'index.ts'), join(path, 'index.tsx')];
  return candidates.find((candidate) => existsSync(candidate) && statSync(candidate).isFile()) ?? null;
}

function importedPaths(file: string): string[] {
  const text = readFileSync(file, 'utf8');
  const specifiers = [...text.matchAll(/(?:from\s+|import\s*\(\s*|import\s+)['"]([^'"]+)['"]/g)].map(
    (match) => match[1],
  );
  return specifiers.flatMap((specifier) => {
    if (specifier.startsWith('@/')) return [join(WEB, specifier.slice(2))];
    if (specifier.startsWith('.')) return [resolve(dirname(file), specifier)];
    return []; // packages
  });
}

const ALL_FILES = sourceFiles(WEB);
const PRODUCTION_FILES = ALL_FILES.filter((file) => !isTestCode(file));
// Test helpers keep to the layers too; only test files may reach anywhere.
const NON_TEST_FILES = ALL_FILES.filter((file) => !isTestFile(file));
const edges = (files: string[]) =>
  files.flatMap((file) => importedPaths(file).map((target) => ({ file, target: resolveModule(target) ?? target })));
const describeEdge = ({ file, target }: { file: string; target: string }) =>
  `${relative(WEB, file)} -> ${relative(WEB, target)}`;

const parts = (path: string) => relative(WEB, path).split(sep);
const layerOf = (path: string) => {
  const [top, folder] = parts(path);
  if (top === 'lib') return LAYERS.indexOf(folder === 'data' ? 'data' : 'shared');
  if (top === 'ui') return LAYERS.indexOf('shared');
  if (top === 'features') return LAYERS.indexOf('dashboard');
  return LAYERS.indexOf(top);
};
const dashboardLayerOf = (path: string) =>
  parts(path)[1] === 'dashboard' ? DASHBOARD_LAYERS.indexOf(parts(path)[2]) : -1;
// The lens folder a file belongs to, or null outside the lenses and in their shared folders.
function lensFolderOf(path: string): string | null {
  const [, top, folder, lensFolder, ...rest] = parts(path);
  if (top !== 'dashboard' || folder !== 'lenses' || rest.length === 0) return null;
  return SHARED_LENS_FOLDERS.has(lensFolder) ? null : lensFolder;
}

function findCycle(graph: Map<string, string[]>): string[] | null {
  const state = new Map<string, 'open' | 'done'>();
  const stack: string[] = [];
  const visit = (node: string): string[] | null => {
    if (state.get(node) === 'done') return null;
    if (state.get(node) === 'open') return [...stack.slice(stack.indexOf(node)), node];
    state.set(node, 'open');
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      const cycle = visit(next);
      if (cycle) return cycle;
    }
    stack.pop();
    state.set(node, 'done');
    return null;
  };
  for (const node of graph.keys()) {
    const cycle = visit(node);
    if (cycle) return cycle;
  }
  return null;
}

describe('import direction', () => {
  it('no module imports from a later layer', () => {
    const violations = edges(NON_TEST_FILES.filter((file) => layerOf(file) >= 0))
      .filter(({ file, target }) => layerOf(target) > layerOf(file))
      .map(describeEdge);
    expect(violations).toEqual([]);
  });

  it('no dashboard folder imports from a later one', () => {
    const violations = edges(NON_TEST_FILES.filter((file) => dashboardLayerOf(file) >= 0))
      .filter(({ file, target }) => dashboardLayerOf(target) > dashboardLayerOf(file))
      .map(describeEdge);
    expect(violations).toEqual([]);
  });

  it('no lens imports another lens', () => {
    const violations = edges(ALL_FILES.filter((file) => parts(file)[2] === 'lenses'))
      .filter(({ file, target }) => {
        const targetLens = lensFolderOf(target);
        return targetLens !== null && targetLens !== lensFolderOf(file);
      })
      .map(describeEdge);
    expect(violations).toEqual([]);
  });

  it('no production code imports test code', () => {
    const violations = edges(PRODUCTION_FILES)
      .filter(({ target }) => isTestCode(target))
      .map(describeEdge);
    expect(violations).toEqual([]);
  });

  it('no import cycle', () => {
    const graph = new Map(
      ALL_FILES.map((file) => [
        file,
        importedPaths(file)
          .map(resolveModule)
          .filter((target): target is string => target !== null),
      ]),
    );
    expect(findCycle(graph)?.map((file) => relative(WEB, file)) ?? []).toEqual([]);
  });

  // The rules above would pass on a tree they cannot read.
  it('reads the tree it guards', () => {
    expect(PRODUCTION_FILES.some((file) => lensFolderOf(file) === 'geo')).toBe(true);
    expect(ALL_FILES.some((file) => isTestCode(file) && !isTestFile(file))).toBe(true);
    expect(resolveModule(join(WEB, 'features/dashboard/lenses/shared/defineLens'))).not.toBeNull();
  });
});
