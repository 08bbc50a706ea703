#!/usr/bin/env bash
# Builds the web export into out/, then the native host (which embeds out/),
# the stand-ins and the tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
export NEXT_TELEMETRY_DISABLED=1

npm run build --workspace web
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
