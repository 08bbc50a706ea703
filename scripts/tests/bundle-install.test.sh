#!/usr/bin/env bash
# The per-user bundle's install.sh and uninstall.sh on a made-up bundle whose
# program is a small C program: the library check, what install makes, the
# refresh an update runs (its program moved, an icon dropped), and that
# uninstall removes exactly that, leaving the user's own files and data.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
readonly ID=ai.tirvo.veltrano

# A bundle like the release's, around a program that needs libwidget.so.1 and
# opens libgadget.so.2 when first needed (so ldd does not show it).
bundle="$work/veltrano-9.9.9-linux-x86_64"
mkdir -p "$bundle/icons/hicolor/32x32/apps" "$bundle/icons/hicolor/scalable/apps" "$work/lib"
echo 'int widget(void) { return 0; }' > "$work/widget.c"
echo 'int widget(void); int main(void) { return widget(); }' > "$work/main.c"
cc -shared -fPIC -Wl,-soname,libwidget.so.1 -o "$work/lib/libwidget.so.1" "$work/widget.c"
cc -o "$bundle/veltrano" "$work/main.c" -L"$work/lib" -l:libwidget.so.1
cp native/packaging/linux/{install.sh,uninstall.sh,$ID.desktop} "$bundle/"
sed -e 's/@VERSION@/9.9.9/' -e 's/@DATE@/2026-01-01/' native/packaging/linux/$ID.metainfo.xml.in > "$bundle/$ID.metainfo.xml"
echo png > "$bundle/icons/hicolor/32x32/apps/$ID.png"
echo svg > "$bundle/icons/hicolor/scalable/apps/$ID.svg"
echo "libwidget.so.1 libwidget1" > "$bundle/required-packages.txt"
echo "libc.so.6 libc6" >> "$bundle/required-packages.txt"
echo "libgadget.so.2 libgadget2 late" >> "$bundle/required-packages.txt"
echo "libz.so.1 zlib1g late" >> "$bundle/required-packages.txt"  # found in the loader's cache
mark_bundle() { { echo "$ID"; echo "$2"; (cd "$1" && find . -type f -printf '%P\n' | sort); } > "$1/.veltrano-bundle"; }
mark_bundle "$bundle" veltrano

home="$work/home"
mkdir -p "$home/.local/bin" "$home/.local/share/applications" "$home/.local/share/icons/hicolor/32x32/apps"
# The user's own files beside where Veltrano goes.
echo mine > "$home/.local/bin/other-tool"
echo mine > "$home/.local/share/applications/other.desktop"
echo mine > "$home/.local/share/icons/hicolor/32x32/apps/other.png"
snapshot() { (cd "$home" && find . -printf '%y %P\n' | sort); }
before=$(snapshot)

# 1. A library is missing: the Debian package is named and nothing changes.
if out=$(HOME="$home" "$bundle/install.sh" 2>&1); then fail "installed without libwidget.so.1"; fi
grep -q "libwidget.so.1 (Debian package libwidget1)" <<< "$out" || fail "the missing library is not named: $out"
grep -q "libgadget.so.2 (Debian package libgadget2)" <<< "$out" || fail "the late library is not named: $out"
grep -q "sudo apt install libgadget2 libwidget1" <<< "$out" || fail "the packages to install are not named: $out"
[ "$(snapshot)" = "$before" ] || fail "the refused install changed the home"

# 1b. Only the library opened late is missing: still refused, and only it named.
export LD_LIBRARY_PATH="$work/lib"
if out=$(HOME="$home" "$bundle/install.sh" 2>&1); then fail "installed without libgadget.so.2"; fi
grep -q "libgadget.so.2 (Debian package libgadget2)" <<< "$out" || fail "the late library is not named: $out"
! grep -qE "libwidget|libz" <<< "$out" || fail "a present library is named missing: $out"
[ "$(snapshot)" = "$before" ] || fail "the refused install changed the home"

# 2. With the libraries present it installs the folder, launcher, icons and link.
cc -shared -fPIC -Wl,-soname,libgadget.so.2 -o "$work/lib/libgadget.so.2" "$work/widget.c"
HOME="$home" "$bundle/install.sh" > "$work/install.log"
grep -q "Veltrano 9.9.9 is installed in $home/.local/opt/veltrano." "$work/install.log" || fail "$(cat "$work/install.log")"
diff <(cd "$bundle" && find . | sort) <(cd "$home/.local/opt/veltrano" && find . | sort) || fail "the installed folder differs"
[ "$(readlink "$home/.local/bin/veltrano")" = "$home/.local/opt/veltrano/veltrano" ] || fail "no link"
grep -qx "Exec=\"$home/.local/opt/veltrano/veltrano\"" "$home/.local/share/applications/$ID.desktop" || fail "Exec"
[ -f "$home/.local/share/icons/hicolor/scalable/apps/$ID.svg" ] || fail "no scalable icon"
grep -q '<release version="9.9.9"' "$home/.local/share/metainfo/$ID.metainfo.xml" || fail "no metainfo"
desktop-file-validate "$home/.local/share/applications/$ID.desktop" || fail "the launcher does not validate"
# Installing again over it (a newer bundle, say) replaces the folder.
HOME="$home" "$bundle/install.sh" > /dev/null

# 2b. An update that moves the program into bin/ and drops an icon: the
# application swaps the folder, then runs the new release's install.sh
# --refresh, which makes the launcher, link, icons and metainfo follow.
next="$work/veltrano-9.9.10-linux-x86_64"
cp -R "$bundle" "$next"
mkdir "$next/bin"
mv "$next/veltrano" "$next/bin/veltrano"
rm -r "$next/icons/hicolor/32x32"
sed -i 's/9.9.9/9.9.10/' "$next/$ID.metainfo.xml"
mark_bundle "$next" bin/veltrano
# Run from anywhere but the installed folder, it changes nothing.
before_refresh=$(snapshot)
HOME="$home" "$next/install.sh" --refresh || fail "a refresh elsewhere failed"
[ "$(snapshot)" = "$before_refresh" ] || fail "a refresh from another folder changed the home"
rm -rf "$home/.local/opt/veltrano"
cp -R "$next" "$home/.local/opt/veltrano"
HOME="$home" "$home/.local/opt/veltrano/install.sh" --refresh > "$work/refresh.log" || fail "$(cat "$work/refresh.log")"
grep -qx "Exec=\"$home/.local/opt/veltrano/bin/veltrano\"" "$home/.local/share/applications/$ID.desktop" ||
  fail "the launcher does not follow the program: $(grep Exec "$home/.local/share/applications/$ID.desktop")"
desktop-file-validate "$home/.local/share/applications/$ID.desktop" || fail "the refreshed launcher does not validate"
[ "$(readlink "$home/.local/bin/veltrano")" = "$home/.local/opt/veltrano/bin/veltrano" ] || fail "the link does not follow"
"$home/.local/bin/veltrano" || fail "the link does not start the program"
[ ! -e "$home/.local/share/icons/hicolor/32x32/apps/$ID.png" ] || fail "the dropped icon stays"
[ -f "$home/.local/share/icons/hicolor/32x32/apps/other.png" ] || fail "the user's own icon went"
grep -q '<release version="9.9.10"' "$home/.local/share/metainfo/$ID.metainfo.xml" || fail "the metainfo is old"

# 3. A folder of that name that is not Veltrano's is never replaced.
other_home="$work/other-home"
mkdir -p "$other_home/.local/opt/veltrano"
echo mine > "$other_home/.local/opt/veltrano/notes"
if HOME="$other_home" "$bundle/install.sh" > "$work/other.log" 2>&1; then fail "replaced a foreign folder"; fi
grep -q "is not a Veltrano installation" "$work/other.log" || fail "$(cat "$work/other.log")"
[ "$(cat "$other_home/.local/opt/veltrano/notes")" = mine ] || fail "the foreign folder changed"

# 4. Uninstall removes exactly what install made; the data stays, then goes when asked.
mkdir -p "$home/.local/share/$ID" "$home/.cache/$ID"
echo '{}' > "$home/.local/share/$ID/.settings.dat"
echo cache > "$home/.cache/$ID/blob"
HOME="$home" "$home/.local/opt/veltrano/uninstall.sh" > /dev/null
expected=$(printf '%s\n' "$before" "d .cache" "d .cache/$ID" "f .cache/$ID/blob" "d .local/share/$ID" "f .local/share/$ID/.settings.dat" | sort)
[ "$(snapshot)" = "$expected" ] || { diff <(echo "$expected") <(snapshot); fail "uninstall left or took something"; }
HOME="$home" "$bundle/uninstall.sh" --remove-data > /dev/null
expected=$(printf '%s\n' "$before" "d .cache" | sort)
[ "$(snapshot)" = "$expected" ] || { diff <(echo "$expected") <(snapshot); fail "--remove-data left the data"; }
echo "PASS: install.sh checks libraries and installs; uninstall.sh removes exactly that, and the data when asked"
