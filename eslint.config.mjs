// One ESLint configuration for every TypeScript and JavaScript file in the
// repository: the web front end, the end-to-end harness, the stand-in's
// client and tests, and the build and benchmark scripts.
import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The web front end's layers. Shared code (web/lib: plain libraries; web/ui:
// UI pieces) serves the features in web/features, which the routes in web/app
// put together; a feature never imports another, and what two of them need
// goes down into web/lib or web/ui. The data layer sits above the other
// libraries, and inside the dashboard its folders form layers of their own.
const WEB = 'web';
const subfolders = (path) =>
  readdirSync(new URL(path, import.meta.url), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name);
const FEATURES = subfolders(`${WEB}/features/`);
const DASHBOARD = `${WEB}/features/dashboard`;
const DASHBOARD_LAYERS = ['analytics', 'globe', 'framework', 'chrome', 'lenses', 'page'];
const LENSES = `${DASHBOARD}/lenses`;
const SHARED_LENS_FOLDERS = ['shared', 'test-support'];
const TEST_FILES = [`${WEB}/**/*.test.{ts,tsx}`];
// Helpers only tests use: the test folder, test-support folders and the data
// layer's stand-in session.
const TEST_HELPERS = [`${WEB}/test/**`, `${WEB}/**/test-support/**`, `${WEB}/lib/data/integration/**`];

const isolationZones = [
  ...FEATURES.map((feature) => ({
    target: `${WEB}/features/${feature}`,
    from: `${WEB}/features`,
    except: [`./${feature}`],
    message: 'A feature never imports another; move what both need into web/lib or web/ui.',
  })),
  ...subfolders(`${LENSES}/`)
    .filter((lens) => !SHARED_LENS_FOLDERS.includes(lens))
    .map((lens) => ({
      target: `${LENSES}/${lens}`,
      from: LENSES,
      except: [`./${lens}`, ...SHARED_LENS_FOLDERS.map((folder) => `./${folder}`)],
      message: "A lens never imports another; shared parts live in the lenses' shared folder.",
    })),
];
const layerZones = [
  {
    target: [`${WEB}/lib`, `${WEB}/ui`],
    from: [`${WEB}/features`, `${WEB}/app`],
    message: 'Libraries and UI pieces serve the features and routes, never the other way.',
  },
  { target: `${WEB}/features`, from: `${WEB}/app`, message: 'The routes put the features together, not the reverse.' },
  {
    target: [`${WEB}/lib/!(data)/**`, `${WEB}/lib/*`, `${WEB}/ui`],
    from: `${WEB}/lib/data`,
    message: 'The data layer builds on the other libraries, never the reverse.',
  },
  ...DASHBOARD_LAYERS.slice(0, -1).map((layer, index) => ({
    target: `${DASHBOARD}/${layer}`,
    from: DASHBOARD_LAYERS.slice(index + 1).map((later) => `${DASHBOARD}/${later}`),
    message: `Dashboard folders build in the order ${DASHBOARD_LAYERS.join(', ')}.`,
  })),
];
const testCodeZone = {
  target: WEB,
  from: [...TEST_FILES, ...TEST_HELPERS],
  message: 'Production code never imports test code.',
};
const restrictedPaths = (zones) => ['error', { basePath: import.meta.dirname, zones }];

export default tseslint.config(
  {
    ignores: [
      '**/node_modules/',
      '.tools/',
      'out/',
      'build/',
      'build-*/',
      'dist/',
      'test-artifacts/',
      'web/.next/',
      'web/cache/',
      'web/app/fonts/',
      'web/next-env.d.ts',
      // Stand-ins for a Next.js export, served byte for byte by the asset tests.
      'native/tests/fixtures/',
    ],
  },

  js.configs.recommended,
  // Without type information: `tsc --noEmit` already checks the types, and
  // the syntactic rules keep a full run within seconds.
  ...tseslint.configs.recommended,

  {
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
    rules: {
      // `_name` marks a parameter or binding kept for its position.
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true },
      ],
    },
  },

  // Test helpers hand back the stand-in's JSON answers, whose shape the
  // assertions themselves check; production code names its types.
  {
    files: ['e2e/**', 'standin/**', 'web/test/**', '**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-explicit-any': 'off' },
  },

  // The front end runs in the page; its build scripts and benchmarks run in Node.
  {
    files: ['web/**/*.{ts,tsx}'],
    ignores: ['web/scripts/**', 'web/**/bench/**', 'web/*.config.*'],
    languageOptions: { globals: { ...globals.browser } },
  },
  // Page snippets that the harness evaluates in the window or in Chromium.
  {
    files: ['e2e/**/*.ts'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },

  // Hooks called conditionally break React's state order: always an error.
  // A missing effect dependency is a stale closure, so that is an error too;
  // where leaving one out is deliberate, the disable comment says why.
  {
    files: ['web/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },

  // Import cycles make module order matter and layers blur: none anywhere.
  {
    files: ['**/*.{ts,tsx,mts,js,mjs}'],
    plugins: { 'import-x': importX },
    settings: {
      // Without these the rule skips every TypeScript module it meets.
      'import-x/extensions': importX.flatConfigs.typescript.settings['import-x/extensions'],
      'import-x/parsers': importX.flatConfigs.typescript.settings['import-x/parsers'],
      'import-x/resolver-next': [
        createTypeScriptImportResolver({
          project: ['web/tsconfig.json', 'e2e/tsconfig.json', 'standin/tsconfig.json'],
          noWarnOnMultipleProjects: true,
        }),
      ],
    },
    rules: {
      'import-x/no-cycle': ['error', { ignoreExternal: true }],
    },
  },

  // Layers of the front end (above): tests may reach across the layers, but
  // not from one feature or lens into another; test helpers keep to the
  // layers; production code keeps to them and stays clear of test code.
  {
    files: [`${WEB}/**/*.{ts,tsx}`],
    rules: { 'import-x/no-restricted-paths': restrictedPaths([...isolationZones, ...layerZones, testCodeZone]) },
  },
  {
    files: TEST_HELPERS,
    rules: { 'import-x/no-restricted-paths': restrictedPaths([...isolationZones, ...layerZones]) },
  },
  {
    files: TEST_FILES,
    rules: { 'import-x/no-restricted-paths': restrictedPaths(isolationZones) },
  },
);
