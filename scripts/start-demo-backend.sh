#!/usr/bin/env bash
# Runs the local stand-in of the remote parties with the demo data on the
# ports the default build reaches: the account service, the KEVRA and AI key
# checks and the update feed. Stops with Ctrl-C.
#
# The account service's database (users, sessions, keys, shares) is kept in
# demo-data/account-database between runs; --fresh starts it afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
database=demo-data/account-database
if [ "${1:-}" = "--fresh" ]; then
  rm -rf "$database"
  echo "Starting with a new, empty account database." >&2
fi
standin/scripts/make-test-certs.sh build/test-certs >/dev/null
mkdir -p build/update-feed
exec build/standin/standin --config standin/config/demo.json \
  --tls-cert build/test-certs/server.pem --tls-key build/test-certs/server.key \
  --updates-dir build/update-feed --database-dir "$database"
