#!/usr/bin/env bash
# Installs the built factory content into the content folder Talvora reads:
#   scripts/install-factory-content.sh <built content folder, e.g. build/release/factory>
#
# The content folder is $XDG_DATA_HOME/Mirsk/Talvora when XDG_DATA_HOME is an
# absolute path, else $HOME/.local/share/Mirsk/Talvora, as the program works
# it out. Only its "Factory Presets", "Factory Models" and "Factory Samples"
# folders are written; the user folders (documents/Mirsk/Talvora/User
# Presets and User Models, $TALVORA_APPDATA_DIR and the settings) are never
# touched.
#
# Every file of the build replaces the installed file of the same name. A
# list of what was installed, with a checksum per file, stays in the content
# folder (.factory-content); a file on the previous list that the build no
# longer has is removed only when it is still exactly as installed, so a
# factory preset dropped from the sources disappears, while anything the
# user put there or changed is left alone.
set -euo pipefail

SOURCE="${1:?usage: install-factory-content.sh <built content folder>}"
SOURCE="$(cd "$SOURCE" && pwd)"
FOLDERS=("Factory Presets" "Factory Models" "Factory Samples")
for folder in "${FOLDERS[@]}"; do
  [ -d "$SOURCE/$folder" ] || { echo "install-factory-content: no '$folder' in $SOURCE" >&2; exit 1; }
done

home="${HOME:-}"
[ -n "$home" ] || home="$(getent passwd "$(id -u)" | cut -d: -f6)"
data_root="$home/.local/share"
case "${XDG_DATA_HOME:-}" in
  /*) data_root="$XDG_DATA_HOME" ;;
esac
CONTENT="$data_root/Mirsk/Talvora"
MANIFEST="$CONTENT/.factory-content"
mkdir -p "$CONTENT"

# A path on a list counts only when it lies inside one of the factory folders.
is_factory_path() {
  case "$1" in
    *$'\n'*|/*|../*|*/../*|*/..) return 1 ;;
  esac
  for folder in "${FOLDERS[@]}"; do
    case "$1" in "$folder"/?*) return 0 ;; esac
  done
  return 1
}

new_list="$(mktemp "$CONTENT/.factory-content.XXXXXX")"
trap 'rm -f "$new_list"' EXIT

# The build's files with their checksums, as the list keeps them.
(cd "$SOURCE" && find "${FOLDERS[@]}" -type f -print0 | sort -z | xargs -0 -r sha256sum) > "$new_list"

# Copy each file beside its target, then rename it over the target, so a
# running program never reads half a file.
installed=0
while IFS= read -r line; do
  relative="${line#*  }"
  is_factory_path "$relative" || { echo "install-factory-content: skipped '$relative'" >&2; continue; }
  target="$CONTENT/$relative"
  if [ -d "$target" ] && [ ! -L "$target" ]; then
    echo "install-factory-content: kept the folder $target (a file of the build has its name)" >&2
    continue
  fi
  folder="${target%/*}"
  [ -d "$folder" ] || mkdir -p "$folder"
  temporary="$folder/.installing.$$.${target##*/}"
  install -m 644 "$SOURCE/$relative" "$temporary"
  mv -f "$temporary" "$target"
  installed=$((installed + 1))
done < "$new_list"

# What the previous install placed and this build no longer has.
removed=0
if [ -f "$MANIFEST" ] && [ ! -L "$MANIFEST" ]; then
  while IFS= read -r line; do
    sum="${line%%  *}"
    relative="${line#*  }"
    is_factory_path "$relative" || continue
    cut -d' ' -f3- "$new_list" | grep -qxF -- "$relative" && continue
    target="$CONTENT/$relative"
    [ -f "$target" ] && [ ! -L "$target" ] || continue
    if [ "$(sha256sum < "$target" | cut -d' ' -f1)" != "$sum" ]; then
      echo "install-factory-content: kept $target (changed since it was installed)" >&2
      continue
    fi
    rm -f "$target"
    removed=$((removed + 1))
    # Its folder goes too once empty, up to (not including) the factory folder.
    folder="$(dirname "$relative")"
    while [[ "$folder" == */* ]]; do
      rmdir "$CONTENT/$folder" 2>/dev/null || break
      folder="$(dirname "$folder")"
    done
  done < "$MANIFEST"
fi

mv -f "$new_list" "$MANIFEST"
trap - EXIT
echo "Installed $installed factory files into $CONTENT; removed $removed that the build no longer has"
