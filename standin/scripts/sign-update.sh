#!/usr/bin/env bash
# Puts a signed release into an update-feed folder, with Debian's minisign.
#
#   standin/scripts/sign-update.sh <feed-dir> <version> [archive.tar.gz] [target arch]
#
# Without an archive it packs a small stand-in application bundle. The signing key pair lives in
# <feed-dir>/keys (made on first use, without a password; never commit it). Prints the public
# key in the form the application configuration takes: the Base64 of the minisign .pub file.
# MINISIGN_KEY_DIR overrides the key folder, so several feeds can share one key.
set -euo pipefail

dir="${1:?usage: sign-update.sh <feed-dir> <version> [archive] [target arch]}"
version="${2:?version required}"
archive="${3:-}"
target="${4:-}"
arch="${5:-}"
keys="${MINISIGN_KEY_DIR:-$dir/keys}"

mkdir -p "$dir" "$keys"
if [[ ! -f "$keys/update.key" ]]; then
  minisign -G -W -p "$keys/update.pub" -s "$keys/update.key" >/dev/null
fi

name="veltrano-$version.tar.gz"
[[ -n "$target" && -n "$arch" ]] && name="veltrano-$version-$target-$arch.tar.gz"

if [[ -z "$archive" ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/Veltrano.app/Contents/MacOS"
  printf 'CFBundleShortVersionString=%s\n' "$version" > "$work/Veltrano.app/Contents/Info.plist"
  # Some incompressible bytes so downloads take more than one read.
  head -c 262144 /dev/urandom > "$work/Veltrano.app/Contents/MacOS/veltrano"
  tar -czf "$dir/$name" -C "$work" Veltrano.app
else
  cp "$archive" "$dir/$name"
fi

minisign -S -s "$keys/update.key" -m "$dir/$name" -x "$dir/$name.minisig" \
  -t "product:veltrano version:$version" >/dev/null
[[ -f "$dir/$name.notes" ]] || printf 'Veltrano %s\n' "$version" > "$dir/$name.notes"

echo "signed $dir/$name"
echo "pubkey $(base64 -w0 < "$keys/update.pub")"
