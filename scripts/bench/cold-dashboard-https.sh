#!/usr/bin/env bash
# The cold-dashboard benchmark (e2e/bench/cold-dashboard.measure.ts) with the
# account service reached over HTTPS, where every new connection also pays a
# TLS handshake across the distance. It builds a variant of the export and
# the window harness whose account-service address is
# https://127.0.0.1:18321 (in build-https-bench/, apart from build/ and out/),
# then runs the benchmark with the distance proxy ending TLS with the
# stand-in's test certificate. The window's web view trusts the system's
# certificate store only: in a mount namespace of its own, this script lays
# a copy of that store with the test authority added over the system's file.
# Chromium trusts exactly that certificate (--ignore-certificate-errors-spki-list).
#
# usage, as root, in a private network namespace, after ./scripts/build.sh:
#   unshare --net sh -c 'ip link set lo up && scripts/bench/cold-dashboard-https.sh'
# The benchmark's variables (COLD_DASHBOARD_PAIRS, ...) apply.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/node-path.sh

variant=build-https-bench
system_store=/etc/ssl/certs/ca-certificates.crt

if [ "${COLD_DASHBOARD_IN_NAMESPACE:-}" != 1 ]; then
  export NEXT_TELEMETRY_DISABLED=1
  mkdir -p "$variant"
  standin/scripts/make-test-certs.sh "$variant/test-certs" >/dev/null
  (
    export ACCOUNT_SERVICE_URL=https://127.0.0.1:18321
    VELTRANO_EXPORT_DIR=$(realpath --relative-to=web "$variant/export")
    export VELTRANO_EXPORT_DIR
    npm run build --workspace web >/dev/null
  )
  cmake -S . -B "$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRONTEND_DIST="$PWD/$variant/export" \
    -DEXTRA_CA_FILE="$PWD/$variant/test-certs/ca.pem" >/dev/null
  cmake --build "$variant" -j"$(nproc)" --target veltrano_window_harness >/dev/null
  cat "$system_store" "$variant/test-certs/ca.pem" >"$variant/ca-certificates.crt"
  COLD_DASHBOARD_IN_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

mount --bind "$variant/ca-certificates.crt" "$system_store"
COLD_DASHBOARD_TLS=1 COLD_DASHBOARD_EXPORT="$PWD/$variant/export" VELTRANO_BUILD_DIR="$PWD/$variant" \
  npx vitest run --config e2e/bench/vitest.config.mts cold-dashboard
