#!/usr/bin/env bash
# Builds a release of Veltrano from the settings it is given:
#
#   scripts/release.sh --signing-key PATH --apt-signing-key PATH [--out DIR] [--notes FILE] [--build-dir DIR]
#                      [--test-release [--version VERSION] [--test-driver]] [--repack]
#
# Settings (environment variables, all required):
#   ACCOUNT_SERVICE_URL, ACCOUNT_SERVICE_PUBLIC_KEY, APP_UUID   the account service and this application there
#   KEVRA_API_HOST, AI_API_HOST                                  the hosts of the two key checks
#   UPDATE_ENDPOINT_HOST                                         the update feed's host; downloads come from
#                                                                https://<host>/download/<archive>
#   UPDATER_PUBKEY                                               Base64 of the minisign public key file that
#                                                                the signing key's signatures verify with
#   PACKAGE_MAINTAINER                                           "Name <address>" of the Debian package
#   APT_KEY_FINGERPRINT                                          the OpenPGP key that signs the apt repository,
#                                                                whose secret key --apt-signing-key holds
# and optionally TERMS_URL, PRIVACY_URL (the front end's defaults otherwise).
# The version is native/config/app.json's. The signing key (minisign) is read
# from the path given, never from the repository, and checked against
# UPDATER_PUBKEY before anything is built. The built program's own version
# (--repack included) must be the release's: it names the bundle, the
# package and the signature's trusted comment. The apt repository's key
# (an OpenPGP secret key file, as `gpg --export-secret-keys` writes it) is
# likewise read from the path given and checked against APT_KEY_FINGERPRINT;
# it is used in a keyring of the run's own.
#
# A release refuses an address of this machine (loopback, unspecified or
# link-local, in any spelling, as getaddrinfo resolves it) and any extra
# certificate authority.
# --test-release allows both (EXTRA_CA_FILE names the stand-in's test CA), and
# a version other than the configuration's; --test-driver then ships the window
# harness (the product's start-up with the tests' script channel) as the
# program. --repack packs the last build in the build folder again.
#
# Writes into DIR (default dist/), once the whole release has been made (a
# failed run leaves nothing there):
#   veltrano-<version>-linux-<arch>.tar.gz          the per-user bundle, which is also the update archive
#   veltrano-<version>-linux-<arch>.tar.gz.minisig  its signature, trusted comment "product:veltrano version:<version>"
#   veltrano-<version>-linux-<arch>.tar.gz.json     the update feed's manifest entry for it
#   veltrano_<version>_<debian arch>.deb            the Debian package (/usr/lib/veltrano)
#   apt/                                            a signed apt repository of it and of the packages
#                                                   already in DIR/apt (suite "stable", component "main"),
#                                                   with its key apt/veltrano.gpg
# Same sources and settings give the same bytes: entries sorted, times fixed
# at SOURCE_DATE_EPOCH (default: the last commit's), no user names.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# shellcheck source=scripts/lib/node-path.sh
. scripts/lib/node-path.sh

readonly ID=ai.tirvo.veltrano
readonly PACKAGING=native/packaging/linux
readonly TRUSTED_COMMENT_PRODUCT=veltrano
readonly ICON_SIZES=(16 32 48 64 128 256 512)
readonly VERSION_SECTION=.veltrano_version
readonly APT_SUITE=stable APT_COMPONENT=main
readonly REQUIRED_SETTINGS=(ACCOUNT_SERVICE_URL ACCOUNT_SERVICE_PUBLIC_KEY APP_UUID KEVRA_API_HOST AI_API_HOST
  UPDATE_ENDPOINT_HOST UPDATER_PUBKEY PACKAGE_MAINTAINER APT_KEY_FINGERPRINT)
readonly ADDRESS_SETTINGS=(ACCOUNT_SERVICE_URL KEVRA_API_HOST AI_API_HOST UPDATE_ENDPOINT_HOST TERMS_URL PRIVACY_URL)

fail() {
  echo "release: $*" >&2
  exit 1
}

# Prints the template `$1` with each @NAME@ given as NAME VALUE replaced.
fill() {
  local text
  text=$(<"$1")
  shift
  while (($#)); do
    text=${text//"@$1@"/"$2"}
    shift 2
  done
  printf '%s\n' "$text"
}

# "soname package" for every library the program loads, as dpkg knows the
# library's path (the one ldd shows, or the one it leads to); one dpkg look-up
# for all of them.
library_packages() {
  local libraries
  libraries=$(ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }' | LC_ALL=C sort -u)
  {
    awk '{ print $2 }' <<< "$libraries" | xargs realpath
    awk '{ print $2 }' <<< "$libraries"
  } | LC_ALL=C sort -u | { xargs dpkg-query -S 2>/dev/null || true; } |
    awk -F': ' '{ sub(/:.*/, "", $1); print $2, $1 }' > "$build_dir/owners"
  while read -r soname path; do
    awk -v a="$path" -v b="$(realpath "$path")" '$1 == a || $1 == b { print $2; found = 1; exit }
      END { if (!found) print "unknown" }' "$build_dir/owners" | sed "s/^/$soname /"
  done <<< "$libraries"
}

signing_key="" apt_signing_key="" out_dir=dist notes_file="" build_dir=build-release
test_release=false test_driver=false repack=false version=""
while (($#)); do
  case "$1" in
    --signing-key) signing_key=${2:?}; shift ;;
    --apt-signing-key) apt_signing_key=${2:?}; shift ;;
    --out) out_dir=${2:?}; shift ;;
    --notes) notes_file=${2:?}; shift ;;
    --build-dir) build_dir=${2:?}; shift ;;
    --version) version=${2:?}; shift ;;
    --test-release) test_release=true ;;
    --test-driver) test_driver=true ;;
    --repack) repack=true ;;
    *) fail "unknown argument $1" ;;
  esac
  shift
done

# ---- settings ---------------------------------------------------------------
for name in "${REQUIRED_SETTINGS[@]}"; do
  [ -n "${!name:-}" ] || fail "the setting $name is missing"
done
if ! $test_release; then
  addresses=()
  for name in "${ADDRESS_SETTINGS[@]}"; do
    [ -z "${!name:-}" ] || addresses+=("$name" "${!name}")
  done
  if ! refusal=$(node scripts/lib/local-address.mjs "${addresses[@]}"); then
    fail "$refusal; only a test release (--test-release) may"
  fi
  [ -z "${EXTRA_CA_FILE:-}" ] ||
    fail "the setting EXTRA_CA_FILE names a test certificate authority ($EXTRA_CA_FILE); a release trusts none"
  [ -z "$version" ] || fail "--version is for test releases; a release takes native/config/app.json's"
  ! $test_driver || fail "--test-driver is for test releases only"
fi
# A secret key file: given, present, and kept outside the repository.
check_key_file() {
  local what=$1 option=$2 path=$3
  [ -n "$path" ] || fail "no $what: give its path with $option"
  [ -f "$path" ] || fail "the $what $path does not exist"
  case "$(realpath "$path")/" in
    "$repo"/*) fail "the $what must not be kept in the repository ($path)" ;;
  esac
}
check_key_file "signing key" --signing-key "$signing_key"
check_key_file "apt signing key" --apt-signing-key "$apt_signing_key"

# The web build writes its export only inside the repository, and the build
# must not write into the sources: a folder git ignores, as build-release/ is.
relative_build_dir=$(realpath -m --relative-to="$repo" "$build_dir")
case "$relative_build_dir" in
  . | ../* | /*) inside=false ;;
  *) inside=true ;;
esac
if ! $inside || ! git check-ignore -q "$relative_build_dir/"; then
  fail "the build folder $build_dir is not a folder inside the repository that git ignores (as build-release/ is):" \
    "the web build writes its export only inside the repository, and nothing may be written into the sources"
fi

configured_version=$(node -p "require('./native/config/app.json').version")
version=${version:-$configured_version}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?$ ]] || fail "the version $version is not a semantic version"
version_setting=""
[ "$version" = "$configured_version" ] || version_setting=$version

# ---- the keys, before anything is built ---------------------------------------
work=$(mktemp -d)
export GNUPGHOME="$work/gnupg"
trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$work"' EXIT
# The signing key must make signatures that UPDATER_PUBKEY verifies, or the
# application would refuse every update signed with it.
base64 -d <<< "$UPDATER_PUBKEY" > "$work/updater.pub" 2>/dev/null || fail "the setting UPDATER_PUBKEY is not Base64"
echo "veltrano release key check" > "$work/probe"
minisign -S -s "$signing_key" -m "$work/probe" -x "$work/probe.minisig" >&2 ||
  fail "the signing key $signing_key cannot sign"
minisign -V -q -p "$work/updater.pub" -m "$work/probe" -x "$work/probe.minisig" >/dev/null 2>&1 ||
  fail "the signing key does not match UPDATER_PUBKEY: the application would refuse this release"
# The apt signing key must hold the secret key of APT_KEY_FINGERPRINT, the key
# that users of the repository trust.
apt_key=${APT_KEY_FINGERPRINT//[[:space:]]/}
apt_key=${apt_key^^}
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --import "$apt_signing_key" 2>/dev/null ||
  fail "the apt signing key $apt_signing_key is not an OpenPGP key file"
held=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null |
  awk -F: '$1 == "sec" { primary = 1; next } primary && $1 == "fpr" { print $10; primary = 0 }')
grep -qx "$apt_key" <<< "$held" ||
  fail "the apt signing key does not hold the secret key of APT_KEY_FINGERPRINT ($APT_KEY_FINGERPRINT):" \
    "apt would refuse the repository; it holds ${held//$'\n'/, }"
gpg --batch --quiet -u "$apt_key" --detach-sign -o "$work/probe.sig" "$work/probe" 2>/dev/null ||
  fail "the apt signing key $apt_signing_key cannot sign (a secret key with a passphrase needs a terminal)"

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
arch=$(uname -m)
deb_arch=$(dpkg --print-architecture)
name="veltrano-$version-linux-$arch"
archive="$name.tar.gz"
deb="veltrano_${version}_$deb_arch.deb"
mkdir -p "$build_dir"
build_dir=$(realpath "$build_dir")
out_dir=$(realpath -m "$out_dir")
# Everything is written here first and moves to the output folder only when
# the whole release has been made: a failed run leaves nothing there.
made="$build_dir/made"
rm -rf "$made"
mkdir -p "$made"
export_dir="$build_dir/export"
native_dir="$build_dir/native"
if $test_driver; then program="$native_dir/tests/veltrano_window_harness"; else program="$native_dir/veltrano"; fi
# The libraries the program opens on first use (libcurl, libsodium,
# libarchive), linked: ldd and dpkg-shlibdeps see them there.
late_libraries="$native_dir/veltrano_late_libraries"

# ---- build --------------------------------------------------------------------
build() {
  # The front end: its own export, with a build identifier fixed by the
  # sources, so the same sources give the same files.
  rm -rf "$export_dir"
  (
    export ACCOUNT_SERVICE_URL ACCOUNT_SERVICE_PUBLIC_KEY APP_UUID KEVRA_API_HOST AI_API_HOST
    [ -z "${TERMS_URL:-}" ] || export TERMS_URL
    [ -z "${PRIVACY_URL:-}" ] || export PRIVACY_URL
    export NEXT_TELEMETRY_DISABLED=1
    export VELTRANO_EXPORT_DIR
    VELTRANO_EXPORT_DIR=$(realpath --relative-to=web "$export_dir")
    export VELTRANO_BUILD_ID="$version-$(git rev-parse --short=12 HEAD)"
    npm run build --workspace web >&2
  )
  # The native build takes the settings it shares with the page from the
  # export's record of them.
  local differing
  differing=$(node -e '
    const recorded = require(process.argv[1]);
    for (const name of process.argv.slice(2)) if (recorded[name] !== process.env[name]) console.log(name);' \
    "$export_dir/shared-settings.json" ACCOUNT_SERVICE_URL ACCOUNT_SERVICE_PUBLIC_KEY APP_UUID KEVRA_API_HOST AI_API_HOST)
  [ -z "$differing" ] || fail "the web export was built with other settings than given: $differing"
  # The program: optimised, hardened as Debian builds its packages (fortified
  # functions, stack protector, read-only relocations bound at start, a
  # position-independent executable), and blind to where the sources and the
  # build lie.
  local prefix_map="-ffile-prefix-map=$repo=. -ffile-prefix-map=$build_dir=build"
  local cppflags cflags cxxflags ldflags
  cppflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
  cflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)
  cxxflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
  ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
  cmake -S native -B "$native_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cppflags $cflags $prefix_map" -DCMAKE_CXX_FLAGS="$cppflags $cxxflags $prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DFRONTEND_DIST="$export_dir" -DAPP_VERSION="$version_setting" \
    -DUPDATE_ENDPOINT_HOST="$UPDATE_ENDPOINT_HOST" -DUPDATER_PUBKEY="$UPDATER_PUBKEY" \
    -DEXTRA_CA_FILE="${EXTRA_CA_FILE:-}" -DVELTRANO_TESTS="$($test_driver && echo ON || echo OFF)" >&2
  cmake --build "$native_dir" -j"${VELTRANO_BUILD_JOBS:-$(nproc)}" --target "$(basename "$program")" \
    --target "$(basename "$late_libraries")" >&2
}

if $repack; then
  [ -x "$program" ] && [ -x "$late_libraries" ] || fail "nothing to pack again: $program has not been built"
else
  build
fi

# The version the program itself reports names everything made from it.
program_version=$(readelf -p "$VERSION_SECTION" "$program" 2>/dev/null | sed -n 's/^ *\[ *0\] *//p')
[ -n "$program_version" ] || fail "$program holds no version (its section $VERSION_SECTION)"
[ "$program_version" = "$version" ] ||
  fail "the program in $native_dir is version $program_version, not $version: build it again or give --version $program_version"

# ---- the bundle folder --------------------------------------------------------
release_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
stage="$build_dir/stage"
bundle="$stage/$name"
rm -rf "$stage"
mkdir -p "$bundle"

strip --strip-all --remove-section=.comment -o "$bundle/veltrano" "$program"
cp "$PACKAGING/$ID.desktop" "$bundle/"
fill "$PACKAGING/$ID.metainfo.xml.in" VERSION "$version" DATE "$release_date" > "$bundle/$ID.metainfo.xml"
cp "$PACKAGING/install.sh" "$PACKAGING/uninstall.sh" "$bundle/"
for size in "${ICON_SIZES[@]}"; do
  mkdir -p "$bundle/icons/hicolor/${size}x$size/apps"
  rsvg-convert -w "$size" -h "$size" native/icons/icon.svg -o "$bundle/icons/hicolor/${size}x$size/apps/$ID.png"
done
mkdir -p "$bundle/icons/hicolor/scalable/apps"
cp native/icons/icon.svg "$bundle/icons/hicolor/scalable/apps/$ID.svg"

# The Debian package of every library the program loads, for install.sh to
# name what is missing on another machine; those it opens on first use, which
# ldd does not show, marked "late".
late_sonames=$("$late_libraries") || fail "the libraries the program opens on first use are not the ones built against"
{
  library_packages "$bundle/veltrano"
  library_packages "$late_libraries" | awk 'NR == FNR { late[$1] = 1; next } $1 in late { print $1, $2, "late" }' \
    <(printf '%s\n' "$late_sonames") -
} > "$bundle/required-packages.txt"

# The marker that lets an update replace the installed folder: the
# identifier, the program's path, then every file the bundle ships.
{
  echo "$ID"
  echo veltrano
  (cd "$bundle" && find . -type f ! -name .veltrano-bundle -printf '%P\n' | LC_ALL=C sort)
} > "$bundle/.veltrano-bundle"
chmod -R u=rwX,go=rX "$bundle"

# ---- the archive, its signature and the feed's entry ---------------------------
tar --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  -C "$stage" -cf - "$name" | gzip -9n > "$made/$archive"

minisign -S -s "$signing_key" -t "product:$TRUSTED_COMMENT_PRODUCT version:$version" \
  -m "$made/$archive" -x "$made/$archive.minisig" >&2

notes="Veltrano $version"
[ -z "$notes_file" ] || notes=$(cat "$notes_file")
ARCHIVE="$made/$archive" VERSION="$version" NOTES="$notes" HOST="$UPDATE_ENDPOINT_HOST" node -e '
  const { readFileSync, writeFileSync } = require("node:fs");
  const { basename } = require("node:path");
  const env = process.env;
  const entry = {
    version: env.VERSION,
    notes: env.NOTES,
    pub_date: new Date(Number(env.SOURCE_DATE_EPOCH) * 1000).toISOString().replace(".000Z", "Z"),
    url: `https://${env.HOST}/download/${encodeURIComponent(basename(env.ARCHIVE))}`,
    signature: readFileSync(`${env.ARCHIVE}.minisig`).toString("base64"),
  };
  writeFileSync(`${env.ARCHIVE}.json`, JSON.stringify(entry, null, 2) + "\n");'

# ---- the Debian package --------------------------------------------------------
deb_root="$build_dir/deb"
rm -rf "$deb_root"
# The program in /usr/lib/veltrano, no file in /opt: the package owns no
# folder that dpkg would try to remove with it.
mkdir -p "$deb_root/DEBIAN" "$deb_root/usr/lib/veltrano" "$deb_root/usr/bin" "$deb_root/usr/share/applications" \
  "$deb_root/usr/share/metainfo" "$deb_root/usr/share/doc/veltrano" "$deb_root/usr/share/man/man1"
cp "$bundle/veltrano" "$deb_root/usr/lib/veltrano/"
ln -s ../lib/veltrano/veltrano "$deb_root/usr/bin/veltrano"
fill "$PACKAGING/veltrano.1.in" VERSION "$version" DATE "$release_date" | gzip -9n > "$deb_root/usr/share/man/man1/veltrano.1.gz"
cp "$bundle/$ID.desktop" "$deb_root/usr/share/applications/"
cp "$bundle/$ID.metainfo.xml" "$deb_root/usr/share/metainfo/"
cp -R "$bundle/icons" "$deb_root/usr/share/"
fill "$PACKAGING/debian/copyright" YEAR "${release_date%%-*}" > "$deb_root/usr/share/doc/veltrano/copyright"
changelog_date=$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
fill "$PACKAGING/debian/changelog.in" VERSION "$version" MAINTAINER "$PACKAGE_MAINTAINER" DATE "$changelog_date" |
  gzip -9n > "$deb_root/usr/share/doc/veltrano/changelog.gz"

# Depends, from the libraries the program loads, those it opens on first use
# included (dpkg-shlibdeps reads the package's name from a control file of its
# own).
shlibs_dir="$build_dir/shlibdeps"
rm -rf "$shlibs_dir"
mkdir -p "$shlibs_dir/debian"
printf 'Source: veltrano\n\nPackage: veltrano\nArchitecture: any\n' > "$shlibs_dir/debian/control"
depends=$(cd "$shlibs_dir" && dpkg-shlibdeps -O -e "$deb_root/usr/lib/veltrano/veltrano" -e "$late_libraries" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies for the program"

chmod -R u=rwX,go=rX "$deb_root"
installed_size=$(du -k -s --apparent-size --exclude=DEBIAN "$deb_root" | cut -f1)
fill "$PACKAGING/debian/control.in" VERSION "$version" ARCH "$deb_arch" MAINTAINER "$PACKAGE_MAINTAINER" \
  INSTALLED_SIZE "$installed_size" DEPENDS "$depends" > "$deb_root/DEBIAN/control"
(cd "$deb_root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
  > "$deb_root/DEBIAN/md5sums"
chmod 644 "$deb_root/DEBIAN/control" "$deb_root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$deb_root" "$made/$deb" >&2

# ---- the apt repository --------------------------------------------------------
# The packages published so far (those in the output folder's apt pool) and
# this one, indexed and signed by Debian's own tools: apt upgrades to the
# newest. The signatures are dated at the release's time, or at the key's
# making when that is later, so that the same release signs the same bytes.
apt_dir="$made/apt"
pool="pool/$APT_COMPONENT/v/veltrano"
mkdir -p "$apt_dir/$pool"
if [ -d "$out_dir/apt/$pool" ]; then
  find "$out_dir/apt/$pool" -maxdepth 1 -name 'veltrano_*.deb' -exec cp -p {} "$apt_dir/$pool/" \;
fi
cp "$made/$deb" "$apt_dir/$pool/"
architectures=$(find "$apt_dir/$pool" -name 'veltrano_*.deb' -printf '%f\n' | sed 's/.*_\([^_]*\)\.deb$/\1/' |
  LC_ALL=C sort -u | tr '\n' ' ')
for package_arch in $architectures; do
  index="$apt_dir/dists/$APT_SUITE/$APT_COMPONENT/binary-$package_arch"
  mkdir -p "$index"
  (cd "$apt_dir" && apt-ftparchive --arch "$package_arch" packages pool) > "$index/Packages"
  gzip -9nk "$index/Packages"
done
release_options=()
for field in Origin=Veltrano Label=Veltrano Suite="$APT_SUITE" Codename="$APT_SUITE" Components="$APT_COMPONENT" \
  Architectures="${architectures% }" Date="$changelog_date" Description="Veltrano, the revenue dashboard"; do
  release_options+=(-o "APT::FTPArchive::Release::$field")
done
(cd "$apt_dir" && apt-ftparchive "${release_options[@]}" release "dists/$APT_SUITE") > "$work/Release"
mv "$work/Release" "$apt_dir/dists/$APT_SUITE/Release"
sign_time=$(gpg --batch --with-colons --list-secret-keys "$apt_key" |
  awk -F: -v t="$SOURCE_DATE_EPOCH" '$1 == "sec" || $1 == "ssb" { if ($6 > t) t = $6 } END { print t }')
for form in --clearsign --detach-sign; do
  target=$([ "$form" = --clearsign ] && echo InRelease || echo Release.gpg)
  gpg --batch --quiet --faked-system-time "$sign_time!" -u "$apt_key" --armor "$form" \
    -o "$apt_dir/dists/$APT_SUITE/$target" "$apt_dir/dists/$APT_SUITE/Release" 2>/dev/null
done
gpg --batch --export "$apt_key" > "$apt_dir/veltrano.gpg"
chmod -R u=rwX,go=rX "$apt_dir"

# ---- into the output folder ----------------------------------------------------
mkdir -p "$out_dir"
for file in "$archive" "$archive.minisig" "$archive.json" "$deb"; do
  mv -f "$made/$file" "$out_dir/$file"
  echo "$out_dir/$file"
done
rm -rf "$out_dir/apt.old"
[ ! -e "$out_dir/apt" ] || mv "$out_dir/apt" "$out_dir/apt.old"
mv "$apt_dir" "$out_dir/apt"
rm -rf "$out_dir/apt.old" "$made"
echo "$out_dir/apt"
