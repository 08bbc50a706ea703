#!/usr/bin/env bash
# Installs, builds and opens the application window. Without a configured
# account service it runs against the local stand-in with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. scripts/lib/node-path.sh
./scripts/build.sh

standin_pid=""
cleanup() { [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${ACCOUNT_SERVICE_URL:-}" ]; then
  echo "No ACCOUNT_SERVICE_URL: running against the local stand-in with demo data." >&2
  echo "Sign in with any e-mail address; the one-time code is printed below." >&2
  ./scripts/start-demo-backend.sh &
  standin_pid=$!
  sleep 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; starting the window under Xvfb." >&2
  exec_prefix=(xvfb-run -a -s "-screen 0 1920x1080x24")
else
  exec_prefix=()
fi
"${exec_prefix[@]}" ./build/native/veltrano
