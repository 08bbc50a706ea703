#!/usr/bin/env bash
# Rewrites the TypeScript, JavaScript and C++ in the repository's layout:
# what scripts/lint.sh checks with Prettier and clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/node-path.sh
. scripts/lib/cpp-sources.sh
. scripts/lib/script-sources.sh

npx prettier --write --log-level warn "$PRETTIER_GLOB"
# A second pass settles the few call chains that the first one splits.
npx prettier --write --log-level warn "$PRETTIER_GLOB"
cpp_sources | xargs -0 clang-format -i
