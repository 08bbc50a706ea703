#!/usr/bin/env bash
# Sizes, install time and start-up of an installed release:
#   flock /tmp/veltrano-e2e.lock scripts/bench/installed-release.sh [pairs]
# Builds a test release against the stand-in's addresses (a throw-away key,
# the build folder build-release-bench), reports the stripped program alone
# beside the bundle and the Debian package, times install.sh into fresh
# homes, then runs scripts/bench/startup.mjs twice in the same session: the
# installed copy (started through ~/.local/bin/veltrano, its program built
# with the start-up probe in the release's own build tree) against the bare
# WebKitGTK program serving the release's export, and the development build
# against the same bare program serving out/.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/node-path.sh
pairs=${1:-7}
installs=${INSTALL_RUNS:-7}
build_dir=build-release-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in's settings, with throw-away keys of this run's own.
VELTRANO_TEST_RELEASE_KEYS="$work/keys" . scripts/lib/test-release-env.sh
scripts/release.sh --test-release "${TEST_RELEASE_KEYS[@]}" --build-dir "$build_dir" --out "$work/dist" \
  > "$work/release.log" 2>&1 || { tail -30 "$work/release.log"; exit 1; }
cmake --build "$build_dir/native" -j"${VELTRANO_BUILD_JOBS:-$(nproc)}" --target veltrano_probed_host > /dev/null

archive=$(ls "$work"/dist/veltrano-*.tar.gz)
deb=$(ls "$work"/dist/veltrano_*.deb)
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
bundle=$(ls -d "$work"/unpacked/veltrano-*)
kib() { echo "$(( ($1 + 512) / 1024 )) KiB"; }
echo "stripped program alone: $(kib "$(stat -c %s "$bundle/veltrano")")"
echo "bundle (.tar.gz):       $(kib "$(stat -c %s "$archive")")"
echo "Debian package (.deb):  $(kib "$(stat -c %s "$deb")")"
echo "installed folder:       $(kib "$(du -sb "$bundle" | cut -f1)")"

times=()
for i in $(seq "$installs"); do
  start=$(date +%s%N)
  HOME="$work/home-$i" "$bundle/install.sh" > /dev/null
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
echo "install.sh, $installs runs (ms): ${times[*]}; median $(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (installs + 1) / 2 ))p")"

home="$work/home-1"
strip --strip-all --remove-section=.comment -o "$home/.local/opt/veltrano/veltrano" "$build_dir/native/veltrano_probed_host"
echo
echo "== the installed release =="
node scripts/bench/startup.mjs "$pairs" --host "$home/.local/bin/veltrano" --export "$build_dir/export"
echo
echo "== the development build =="
node scripts/bench/startup.mjs "$pairs"
