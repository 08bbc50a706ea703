#!/usr/bin/env bash
# The native host and the stand-in built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (the CMake option
# VELTRANO_SANITIZE), then run: every CTest suite of native code, and the
# window's life from start to end (e2e/desktop/lifetime.test.ts) against the
# sanitized stand-in. Every sanitizer finding and every GLib CRITICAL ends the
# program that meets it, so a finding fails the run. Uses the export that
# ./scripts/build.sh made in out/.
#
# Leaks are checked in the CTest suites. They are not in the window: GTK,
# WebKitGTK, GLib's type system and fontconfig keep what they allocate until
# the process ends, by design, and a window program leaves every one of our
# own allocations under their frames, so no suppression could tell ours
# from theirs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/node-path.sh

build=build-asan
standin/scripts/make-test-certs.sh "$build/test-certs" >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_SANITIZE=ON \
  -DEXTRA_CA_FILE="$PWD/$build/test-certs/ca.pem" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Every report also lands in a file of its own, so that no retry below can
# hide one.
reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
sanitizer_options="halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
sanitizer_options+=":log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export G_DEBUG=fatal-criticals

status=0
# The shell scripts' own tests check no native code: the main run has them. A
# few tests hold the code to a deadline of a second or two, which the
# sanitizers' slowness on a busy machine can miss: a failure is tried again.
# Those that count what fits into a second, or race a slow client against a
# deadline, measure time rather than memory: an instrumented build at two or
# three times the cost misses them by design, and the main run holds them.
timed='^(IpcMessage\.TheWindowKeepsItsFramesToTheirBudget|Http\.HangingRequestsLeaveTheSharedWorkersFreeAndEndWithTheService'
timed+='|Http\.EndsATransferAtItsDeadlineHoweverSteadilyItDrips|Hostile/SlowClients\..*)$'
leaks="detect_leaks=1"
lsan="suppressions=$PWD/native/tests/sanitizers/leaks.supp:print_suppressions=0"
ASAN_OPTIONS=$sanitizer_options:$leaks LSAN_OPTIONS=$lsan \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" -LE shell-script \
  -E "$timed" --repeat until-pass:3 || status=$?

ASAN_OPTIONS=$sanitizer_options:detect_leaks=0 VELTRANO_BUILD_DIR=$build STANDIN_BIN=$build/standin/standin \
  npx vitest run --config e2e/vitest.config.mts desktop/lifetime.test.ts || status=$?

if compgen -G "$reports/*" >/dev/null; then
  cat "$reports"/* >&2
  echo "the sanitizers reported the faults above" >&2
  exit 1
fi
exit "$status"
