#!/usr/bin/env bash
# Applies the account service's migrations to a new private PostgreSQL 15 server exactly as a
# deployment does (psql, one file after another, stopping at the first error), then runs the
# pgTAP tests in supabase/tests with pg_prove. The server listens on a Unix socket in its own
# temporary folder only (no TCP port) and is removed afterwards; as root it runs as the
# unprivileged user "postgres", since PostgreSQL refuses root.
#
#   standin/scripts/database-tests.sh [pg_prove options...]
set -euo pipefail
cd "$(dirname "$0")/../.."

bin_dir="${POSTGRES_BIN_DIR:-/usr/lib/postgresql/15/bin}"
for program in initdb postgres pg_ctl; do
  [ -x "$bin_dir/$program" ] || {
    echo "database-tests: PostgreSQL 15 is not installed ($bin_dir/$program is missing): apt-get install postgresql postgresql-15-pgtap" >&2
    exit 1
  }
done
command -v pg_prove >/dev/null || {
  echo "database-tests: pg_prove is missing: apt-get install libtap-parser-sourcehandler-pgtap-perl" >&2
  exit 1
}

as_db_user=()
if [ "$(id -u)" -eq 0 ]; then as_db_user=(runuser -u postgres --); fi

work="$(mktemp -d /tmp/veltrano-db-tests.XXXXXX)"
data="$work/data"
cleanup() {
  "${as_db_user[@]}" "$bin_dir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
[ ${#as_db_user[@]} -eq 0 ] || chown postgres "$work"
chmod 700 "$work"

"${as_db_user[@]}" "$bin_dir/initdb" -D "$data" -U supabase_admin -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
"${as_db_user[@]}" "$bin_dir/pg_ctl" -D "$data" -l "$work/server.log" -w -o "-k $work -c listen_addresses= -c fsync=off" start >/dev/null

psql_as() {
  local role="$1"
  shift
  psql -X -q -v ON_ERROR_STOP=1 -h "$work" -U "$role" -d postgres "$@"
}
psql_as supabase_admin -f standin/db/platform.sql
for migration in supabase/migrations/*.sql; do
  psql_as postgres -f "$migration"
done
pg_prove -h "$work" -U supabase_admin -d postgres "$@" supabase/tests/*.sql
