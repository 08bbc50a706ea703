#!/usr/bin/env bash
# Installs this Veltrano release for the current user, from the folder this
# script is in:
#   ~/.local/opt/veltrano                                    the application (this folder)
#   ~/.local/share/applications/ai.tirvo.veltrano.desktop      the launcher
#   ~/.local/share/icons/hicolor/*/apps/ai.tirvo.veltrano.*    the icons
#   ~/.local/share/metainfo/ai.tirvo.veltrano.metainfo.xml     the AppStream metainfo
#   ~/.local/bin/veltrano                                    a link to the program
# Nothing changes unless the shared libraries the program needs are present.
# ~/.local/opt/veltrano/uninstall.sh removes it again.
#
#   install.sh --refresh
# is what the application runs from its folder once it has updated itself:
# the launcher, icons, metainfo and link then follow the new release (its
# program may lie elsewhere in the folder). It does nothing unless this
# folder is the installed one.
set -euo pipefail

readonly ID=ai.tirvo.veltrano
here=$(cd "$(dirname "$0")" && pwd -P)
prefix="$HOME/.local"
app_dir="$prefix/opt/veltrano"
launcher="$prefix/share/applications/$ID.desktop"
metainfo="$prefix/share/metainfo/$ID.metainfo.xml"
link="$prefix/bin/veltrano"

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

refresh=false
case "${1:-}" in
  "") ;;
  --refresh) refresh=true ;;
  *)
    echo "usage: install.sh [--refresh]" >&2
    exit 2
    ;;
esac

# The program's path in the folder, as the release's marker declares it.
program=$(sed -n 2p "$here/.veltrano-bundle" 2>/dev/null || true)
case "$program" in
  "" | /* | ../* | */../* | *..) fail "$here is not an unpacked Veltrano release" ;;
esac
[ -x "$here/$program" ] || fail "$here is not an unpacked Veltrano release"

# The Debian packages that provide each library, as the release recorded them.
package_of() {
  awk -v soname="$1" '$1 == soname { print $2 }' "$here/required-packages.txt"
}

# Whether the dynamic loader finds a library the program opens on first use
# (ldd does not show those): on LD_LIBRARY_PATH, or in the loader's cache for
# the architecture of the program's C library.
loader_finds() {
  local dir cache libc arch
  for dir in ${LD_LIBRARY_PATH:+${LD_LIBRARY_PATH//:/ }}; do
    [ -e "$dir/$1" ] && return 0
  done
  cache=$({ /sbin/ldconfig -p || ldconfig -p; } 2>/dev/null) || return 1
  libc=$({ ldd "$here/$program" 2>/dev/null || true; } | awk '$1 == "libc.so.6" { print $3 }')
  arch=$(awk -v path="$libc" '$1 == "libc.so.6" && $NF == path { print $2; exit }' <<< "$cache")
  awk -v soname="$1" -v arch="$arch" '$1 == soname && (arch == "" || $2 == arch) { found = 1 } END { exit !found }' \
    <<< "$cache"
}

check_libraries() {
  local missing packages=() soname package
  missing=$(
    { ldd "$here/$program" 2>/dev/null || true; } | awk '/=> not found/ { print $1 }'
    for soname in $(awk '$3 == "late" { print $1 }' "$here/required-packages.txt"); do
      loader_finds "$soname" || echo "$soname"
    done
  )
  missing=$(sort -u <<< "$missing")
  [ -z "$missing" ] && return 0
  echo "Veltrano needs shared libraries that this system does not have:" >&2
  for soname in $missing; do
    package=$(package_of "$soname")
    echo "  $soname${package:+ (Debian package $package)}" >&2
    [ -n "$package" ] && packages+=("$package")
  done
  if ((${#packages[@]})); then
    echo "Install them with:  sudo apt install $(printf '%s\n' "${packages[@]}" | sort -u | tr '\n' ' ')" >&2
  fi
  exit 1
}

# Copies this folder into place; a Veltrano installation already there is
# replaced, any other folder of that name is left alone.
install_folder() {
  [ "$here" = "$(cd "$app_dir" 2>/dev/null && pwd -P)" ] && return 0
  if [ -e "$app_dir" ] && [ ! -f "$app_dir/.veltrano-bundle" ]; then
    fail "$app_dir exists and is not a Veltrano installation; move it away first"
  fi
  mkdir -p "$prefix/opt"
  local staging
  staging=$(mktemp -d "$prefix/opt/.veltrano.install-XXXXXX")
  cp -R "$here/." "$staging/"
  chmod 755 "$staging"
  if [ -e "$app_dir" ]; then
    mv "$app_dir" "$staging.old"
  fi
  mv "$staging" "$app_dir"
  rm -rf "$staging.old"
}

# The desktop entry runs the installed program by its full path, quoted as
# the entry's Exec key requires, so it works whatever the session's PATH.
install_launcher() {
  local quoted line
  # Inside quotes \ " ` $ take a backslash; the entry's own escaping then
  # doubles every backslash; % is written %%.
  quoted=$(printf '%s' "$app_dir/$program" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
  mkdir -p "$(dirname "$launcher")"
  while IFS= read -r line; do
    case "$line" in
      Exec=*) printf 'Exec="%s"\n' "$quoted" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$app_dir/$ID.desktop" > "$launcher.tmp"
  mv "$launcher.tmp" "$launcher"
}

# The release's icons, and none of an earlier release's that it dropped.
install_icons() {
  local icon size installed
  for icon in "$app_dir"/icons/hicolor/*/apps/"$ID".*; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    mkdir -p "$prefix/share/icons/hicolor/$size/apps"
    cp "$icon" "$prefix/share/icons/hicolor/$size/apps/"
  done
  for installed in "$prefix"/share/icons/hicolor/*/apps/"$ID".*; do
    [ -e "$installed" ] || continue
    icon=${installed#"$prefix/share/"}
    [ -e "$app_dir/$icon" ] || rm -f "$installed"
  done
  # Icon themes notice new icons by the theme folder's time.
  touch "$prefix/share/icons/hicolor"
}

install_metainfo() {
  mkdir -p "$(dirname "$metainfo")"
  cp "$app_dir/$ID.metainfo.xml" "$metainfo.tmp"
  mv "$metainfo.tmp" "$metainfo"
}

# The link is Veltrano's when it leads into the installed folder; it then
# follows the program.
install_link() {
  local target
  if [ -e "$link" ] || [ -L "$link" ]; then
    target=$(readlink "$link" || true)
    if [ ! -L "$link" ] || [ "${target#"$app_dir/"}" = "$target" ]; then
      echo "install.sh: $link exists and is not Veltrano's link; leaving it as it is" >&2
      return 0
    fi
    [ "$target" = "$app_dir/$program" ] && return 0
    rm -f "$link"
  fi
  mkdir -p "$(dirname "$link")"
  ln -s "$app_dir/$program" "$link"
}

if $refresh; then
  [ "$here" = "$(cd "$app_dir" 2>/dev/null && pwd -P)" ] || exit 0
else
  check_libraries
  install_folder
fi
install_launcher
install_icons
install_metainfo
install_link
$refresh && exit 0

version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$app_dir/$ID.metainfo.xml")
echo "Veltrano $version is installed in $app_dir."
echo "Start it from the application menu, or run: veltrano"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "($prefix/bin is not on your PATH yet; it usually is after you log in again.)" ;;
esac
