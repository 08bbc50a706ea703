#!/usr/bin/env bash
# Removes what install.sh made for the current user: the application folder,
# the launcher, the icons, the metainfo and the link. The user's data (sign-in, settings,
# cached data) stays unless --remove-data is given.
#   uninstall.sh [--remove-data]
set -euo pipefail

readonly ID=ai.tirvo.veltrano
prefix="$HOME/.local"
app_dir="$prefix/opt/veltrano"
link="$prefix/bin/veltrano"

remove_data=false
case "${1:-}" in
  "") ;;
  --remove-data) remove_data=true ;;
  *)
    echo "usage: uninstall.sh [--remove-data]" >&2
    exit 2
    ;;
esac

# The application's own folders, where it keeps the user's data; an XDG
# variable counts only when it is an absolute path, as in the application.
xdg_dir() {
  case "$1" in
    /*) echo "$1/$ID" ;;
    *) echo "$HOME/$2/$ID" ;;
  esac
}

# Removes `dir` and the folders above it that it leaves empty, up to `stop`.
prune() {
  local dir=$1 stop=$2
  while [ "$dir" != "$stop" ] && rmdir "$dir" 2>/dev/null; do
    dir=$(dirname "$dir")
  done
}

rm -f "$prefix/share/applications/$ID.desktop" "$prefix/share/metainfo/$ID.metainfo.xml"
prune "$prefix/share/applications" "$prefix/share"
prune "$prefix/share/metainfo" "$prefix/share"
for icon in "$prefix"/share/icons/hicolor/*/apps/"$ID".*; do
  [ -e "$icon" ] || continue
  rm -f "$icon"
  prune "$(dirname "$icon")" "$prefix/share"
done
# The link is Veltrano's when it leads into the installed folder.
target=$(readlink "$link" 2>/dev/null || true)
if [ -L "$link" ] && [ "${target#"$app_dir/"}" != "$target" ]; then
  rm -f "$link"
  prune "$prefix/bin" "$prefix"
fi
# Only a folder that a release put there: never another folder of that name.
if [ -f "$app_dir/.veltrano-bundle" ]; then
  rm -rf "$app_dir"
  prune "$prefix/opt" "$prefix"
fi

if $remove_data; then
  rm -rf "$(xdg_dir "${XDG_DATA_HOME:-}" .local/share)" "$(xdg_dir "${XDG_CONFIG_HOME:-}" .config)" \
    "$(xdg_dir "${XDG_CACHE_HOME:-}" .cache)"
  echo "Veltrano and its data are removed."
else
  echo "Veltrano is removed. Your data stays in $(xdg_dir "${XDG_DATA_HOME:-}" .local/share); delete that folder to remove it too."
fi
