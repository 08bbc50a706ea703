#!/usr/bin/env bash
# The native build takes the settings it shares with the web build from the
# export it embeds, and refuses to be configured with other values.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# An export as the web build leaves it, recording what it was built with.
export_with() {
  rm -rf "$work/export"
  mkdir -p "$work/export"
  echo '<!doctype html>' > "$work/export/index.html"
  printf '{"APP_IDENTIFIER":"%s","ACCOUNT_SERVICE_URL":"%s","KEVRA_API_HOST":"%s","AI_API_HOST":"%s"}\n' "$@" \
    > "$work/export/shared-settings.json"
}
# One build tree throughout, so that the compilers are looked at once.
configure() {
  cmake -S native -B "$work/build" -DVELTRANO_TESTS=OFF -DUPDATER_PUBKEY=unused -DFRONTEND_DIST="$work/export" "$@" \
    > "$work/log" 2>&1
}
said() { tr -s ' \n' ' ' < "$work/log" | grep -q "$1"; }

# 1. The account service and the hosts reach the access tables' settings from the export.
export_with ai.tirvo.veltrano https://account.example.com/ api.kevra.example ai.example.com
configure || fail "a matching export was refused: $(cat "$work/log")"
[ "$(cat "$work/build/generated/access_settings.txt")" = $'https://account.example.com\napi.kevra.example\nai.example.com' ] ||
  fail "the access settings are not the export's: $(cat "$work/build/generated/access_settings.txt")"

# 2. An export built for another application.
export_with org.example.other https://account.example.com api.kevra.example ai.example.com
if configure; then fail "embedded an export built for another application"; fi
said "built for the application org.example.other, not ai.tirvo.veltrano" ||
  fail "the other application is not named: $(cat "$work/log")"

# 3. A host given to this build that the export was not built with.
export_with ai.tirvo.veltrano https://account.example.com api.kevra.example ai.example.com
if configure -DKEVRA_API_HOST=127.0.0.1:18330; then fail "built with another KEVRA_API_HOST than the page's"; fi
said 'KEVRA_API_HOST is "127.0.0.1:18330" here but the web export .* was built with "api.kevra.example"' ||
  fail "the mismatch is not named: $(cat "$work/log")"
echo "PASS: the native build follows the export's shared settings and refuses others"
