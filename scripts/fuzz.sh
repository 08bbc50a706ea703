#!/usr/bin/env bash
# Builds the libFuzzer targets of native/fuzz and standin/fuzz (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) into build-fuzz/ and runs
# them.
#
#   scripts/fuzz.sh regress                       each target over its seeds, then a short fixed number of runs
#   scripts/fuzz.sh campaign SECONDS [TARGET...]  each target (all by default) for SECONDS of processor time,
#                                                 two at a time
#
# Each target's seeds are in <its folder>/corpus/<target>, its dictionary,
# where it has one, in <its folder>/dictionaries/<target>.dict. A campaign
# grows a working corpus in build-fuzz/corpus/<target> from those seeds and leaves what it finds (crash-*, leak-*, timeout-*) in
# build-fuzz/findings/<target>/; a finding belongs in the seeds once fixed.
# Campaigns run at the lowest priority: the machine is shared.
# FUZZ_PARALLEL sets how many targets run at once (2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-fuzz
readonly FUZZ_DIRS=(native/fuzz standin/fuzz)
# Each regression run: the seeds, then this many mutations of them.
readonly REGRESSION_RUNS=2000
# A run that takes longer than this counts as a hang (wall time, which runs
# long at the lowest priority on a busy machine).
readonly TIMEOUT_S=30
# Past this a run's memory is a finding too.
readonly RSS_LIMIT_MB=2048

mode=${1:-regress}
shift || true

if [ "$mode" != campaign-one ]; then
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANO_FUZZ=ON -DVELTRANO_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target veltrano_fuzzers
fi

targets() {
  find "${FUZZ_DIRS[@]}" -maxdepth 1 -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | LC_ALL=C sort
}

# The folder that holds a target's source, seeds and dictionary.
folder_of() { dirname "$(find "${FUZZ_DIRS[@]}" -maxdepth 1 -name "$1.cpp" | head -1)"; }
seeds_of() { echo "$root/$(folder_of "$1")/corpus/$1"; }

binary_of() { find "$root/$build/native/fuzz" "$root/$build/standin" -maxdepth 1 -type f -name "$1" -perm -u+x | head -1; }

# JavaScriptCore keeps its heap's blocks until the process ends: with it in
# the target, every input would end in a full leak scan (20 inputs a second
# instead of thousands), for leaks that are not ours.
readonly WITHOUT_LEAK_CHECK=" bridge_message_fuzz "

flags_of() {
  local target=$1
  local flags=(-timeout="$TIMEOUT_S" -rss_limit_mb="$RSS_LIMIT_MB" -print_final_stats=1)
  [[ $WITHOUT_LEAK_CHECK == *" $target "* ]] && flags+=(-detect_leaks=0)
  local dictionary
  dictionary="$root/$(folder_of "$target")/dictionaries/$target.dict"
  [ -f "$dictionary" ] && flags+=(-dict="$dictionary")
  printf '%s\n' "${flags[@]}"
}

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
# The same leaks are not ours as in the sanitized CTest suites.
export LSAN_OPTIONS=suppressions=$root/native/tests/sanitizers/leaks.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

regress() {
  local failed=()
  for target in $(targets); do
    local binary flags seeds
    binary=$(binary_of "$target")
    seeds=$(seeds_of "$target")
    mapfile -t flags < <(flags_of "$target")
    echo "== $target"
    # A scratch corpus, so that the repository's seeds stay as they are.
    local scratch
    scratch=$(mktemp -d)
    if ! (cd "$scratch" && "$binary" "${flags[@]}" -runs="$REGRESSION_RUNS" -seed=1 "$scratch" "$seeds" \
      >"$scratch.log" 2>&1); then
      tail -40 "$scratch.log"
      failed+=("$target")
    else
      grep -E '^(stat::number_of_executed_units|Done )' "$scratch.log" || true
    fi
    rm -rf "$scratch" "$scratch.log"
  done
  if ((${#failed[@]})); then
    echo "fuzz regression failed: ${failed[*]}" >&2
    return 1
  fi
}

# One target until it has had SECONDS of processor time (at the lowest
# priority, wall time runs longer), in rounds that share its corpus; a round
# that finds something ends it. Its totals at the end.
fuzz_one() {
  local seconds=$1 target=$2 binary flags seeds status=0 used=0 round=0
  binary=$(binary_of "$target")
  seeds=$(seeds_of "$target")
  mapfile -t flags < <(flags_of "$target")
  local findings="$root/$build/findings/$target"
  mkdir -p "$build/corpus/$target" "$findings"
  : >"$findings/log"
  while ((status == 0 && used < seconds)); do
    (cd "$findings" && /usr/bin/time -f '%U %S' -o "$findings/cpu" nice -n 19 "$binary" "${flags[@]}" \
      -max_total_time=$((seconds - used)) -artifact_prefix="$findings/" "$root/$build/corpus/$target" \
      "$seeds" >>"$findings/log" 2>&1) || status=$?
    local user system
    read -r user system < <(tail -1 "$findings/cpu")
    used=$((used + ${user%.*} + ${system%.*} + 1))
    round=$((round + 1))
  done
  local runs
  runs=$(awk '/^stat::number_of_executed_units/ { total += $2 } END { print total + 0 }' "$findings/log")
  echo "$target: exit $status, $used CPU seconds in $round rounds, $runs runs, corpus $(find "$build/corpus/$target" -type f | wc -l)"
}

campaign() {
  local seconds=${1:?usage: fuzz.sh campaign SECONDS [TARGET...]}
  shift
  local chosen=("$@")
  ((${#chosen[@]})) || mapfile -t chosen < <(targets)
  printf '%s\n' "${chosen[@]}" | xargs -P "${FUZZ_PARALLEL:-2}" -I{} "$0" campaign-one "$seconds" {}
}

case "$mode" in
  regress) regress ;;
  campaign) campaign "$@" ;;
  campaign-one) fuzz_one "$@" ;;
  *) echo "usage: fuzz.sh regress | campaign SECONDS [TARGET...]" >&2; exit 2 ;;
esac
