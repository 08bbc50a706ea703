#!/usr/bin/env bash
# Installs, builds, runs the linters and format checks (after the build:
# clang-tidy reads its compile commands), then every test: native unit tests
# (CTest), the account service's database rules (pgTAP), the web unit tests,
# the stand-in's tests, the end-to-end tests in the desktop window (Xvfb) and
# in Chromium, and last the native code again under the sanitizers
# (scripts/test-sanitized.sh) and each fuzz target for a short fixed number
# of runs (scripts/fuzz.sh regress).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. scripts/lib/node-path.sh
# In CI a warning in our own code fails the build.
./scripts/build.sh -DVELTRANO_WERROR=ON
./scripts/lint.sh

ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"
standin/scripts/database-tests.sh
# Every suite below starts stand-ins: each copies this prepared database.
build/standin/standin --prepare-database
npx vitest run --config standin/vitest.config.ts
npx vitest run --config web/vitest.config.mts
npx vitest run --config e2e/vitest.config.mts
./scripts/test-sanitized.sh
./scripts/fuzz.sh regress
