#!/usr/bin/env bash
# Installs, builds and opens the application window. Without a configured
# account service it runs against the local stand-in with demo data, whose
# account database is kept between runs (--fresh starts it afresh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. scripts/lib/node-path.sh
./scripts/build.sh

standin_pid=""
standin_log=""
cleanup() {
  [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
  [ -z "$standin_log" ] || rm -f "$standin_log"
}
trap cleanup EXIT
if [ -z "${ACCOUNT_SERVICE_URL:-}" ]; then
  echo "No ACCOUNT_SERVICE_URL: running against the local stand-in with demo data." >&2
  echo "Sign in with any e-mail address; the one-time code is printed below." >&2
  # The stand-in prints "ready" once every listener is up. Its console (the
  # one-time codes) goes to a log that this terminal follows.
  standin_log=$(mktemp)
  ./scripts/start-demo-backend.sh "$@" >"$standin_log" 2>&1 &
  standin_pid=$!
  tail -n +1 -f --pid="$standin_pid" "$standin_log" &
  for ((tries = 0; tries < 300; tries++)); do
    grep -qx ready "$standin_log" && break
    kill -0 "$standin_pid" 2>/dev/null || { echo "The local stand-in ended before it was ready." >&2; exit 1; }
    sleep 0.1
  done
  grep -qx ready "$standin_log" || { echo "The local stand-in was not ready within 30 s." >&2; exit 1; }
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; starting the window under Xvfb." >&2
  exec_prefix=(xvfb-run -a -s "-screen 0 1920x1080x24")
else
  exec_prefix=()
fi
"${exec_prefix[@]}" ./build/native/veltrano
