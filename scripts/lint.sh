#!/usr/bin/env bash
# Runs every linter and format check and reports all their findings before
# failing: ESLint and Prettier over the TypeScript and JavaScript, the
# TypeScript compiler's type check of the end-to-end tests and the stand-in's
# tests (the web app's runs in its build), clang-format over the C++,
# clang-tidy over native/src. clang-tidy reads
# build/compile_commands.json, so this runs after ./scripts/build.sh.
# `npm run format` (scripts/format.sh) rewrites what the formatters flag.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/node-path.sh
. scripts/lib/cpp-sources.sh
. scripts/lib/script-sources.sh

jobs="$(nproc)"
failed=()

run_step() {
  local name="$1"
  shift
  echo "== $name"
  local started=$SECONDS
  if "$@"; then
    echo "   $name: clean ($((SECONDS - started)) s)"
  else
    echo "   $name: FAILED ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
}

# Each project on its own: they differ in their settings.
type_check() {
  local project status=0
  for project in e2e standin; do
    npx tsc --noEmit -p "$project" || status=$?
  done
  return "$status"
}

clang_format_check() {
  cpp_sources | xargs -0 clang-format --dry-run -Werror --ferror-limit=1
}

clang_tidy_check() {
  if [ ! -f build/compile_commands.json ]; then
    echo "build/compile_commands.json is missing: run ./scripts/build.sh first" >&2
    return 1
  fi
  local log status=0
  log="$(mktemp)"
  run-clang-tidy -p build -j "$jobs" -quiet "$PWD/native/src/" >"$log" 2>&1 || status=$?
  # Only the findings, uncoloured (run-clang-tidy always asks for colour):
  # not the commands or the counts of suppressed warnings.
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE '^(clang-tidy|[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy)' || true
  rm -f "$log"
  return "$status"
}

run_step eslint npx eslint --cache --cache-location .cache/eslint --max-warnings 0 .
run_step prettier npx prettier --check --log-level warn "$PRETTIER_GLOB"
run_step tsc type_check
run_step clang-format clang_format_check
run_step clang-tidy clang_tidy_check

if ((${#failed[@]})); then
  echo "lint failed: ${failed[*]}" >&2
  exit 1
fi
echo "lint: all clean"
