// One ESLint configuration for every TypeScript and JavaScript file in the
// repository: the web front end, the end-to-end harness, the stand-in's
// client and tests, and the build and benchmark scripts.
import js from '@eslint/js';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import importX from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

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
);
