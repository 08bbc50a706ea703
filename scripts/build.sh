#!/usr/bin/env bash
# Builds the web export into out/, then the native host (which embeds out/),
# the stand-ins and the tests into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/node-path.sh
export NEXT_TELEMETRY_DISABLED=1

npm run build --workspace web
# The local stand-ins serve HTTPS with a throw-away test CA that this (test
# and demo) build trusts; a release build leaves EXTRA_CA_FILE empty.
standin/scripts/make-test-certs.sh build/test-certs >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEXTRA_CA_FILE="$PWD/build/test-certs/ca.pem" "$@" >/dev/null
cmake --build build -j"$(nproc)"
