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
# A list of what was installed, with a checksum per file, stays in the content
# folder (.factory-content). Every file of the build replaces the installed
# file of the same name while that file is still exactly as installed; one the
# user changed since (a preset or model saved over from the editor), or put
# there before the build had a file of its name, is kept. A file on the
# previous list that the build no longer has is removed only when it is still
# exactly as installed, so a factory preset dropped from the sources
# disappears, while anything the user put there or changed is left alone.
# Nothing is written or removed through a link: a folder or file inside the
# factory folders that is a link (to a user's folder, say) is left as it is,
# with everything it leads to. Nor is anything that is not a regular file (a
# pipe, a device) read, replaced or removed. Just before a file is replaced,
# the one in its place is compared again, and a file to be removed is renamed
# aside and compared there, so a save made while the install runs is kept
# too. A build file whose name holds a line break cannot go on the list, so
# it is skipped.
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

# The first link on the way from the content folder to a path inside it (the
# factory folder, its sub-folders, the file itself); fails when there is none.
declare -A reported_links=()
first_link() {
  local prefix="" part parts
  IFS=/ read -r -a parts <<< "$1"
  for part in "${parts[@]}"; do
    prefix="${prefix:+$prefix/}$part"
    if [ -L "$CONTENT/$prefix" ]; then
      printf '%s\n' "$CONTENT/$prefix"
      return 0
    fi
  done
  return 1
}
# Says once per link that nothing goes through it.
passes_through_link() {
  local link
  link="$(first_link "$1")" || return 1
  if [ -z "${reported_links[$link]+set}" ]; then
    reported_links[$link]=1
    echo "install-factory-content: kept the link $link (nothing is installed or removed through it)" >&2
  fi
  return 0
}

# A file that cannot be read has no checksum, so it never counts as unchanged.
# The file is read through standard input, so its name is never escaped.
checksum() { { sha256sum 2>/dev/null < "$1" || echo unreadable; } | cut -d' ' -f1; }

# The checksum of what is at a path of the content folder now: "absent" for
# nothing there (nor a dangling link), "other" for anything but a regular
# file, which is never opened (a pipe would wait for a writer forever).
state_of() {
  if [ ! -e "$1" ] && [ ! -L "$1" ]; then
    echo absent
  elif [ ! -f "$1" ]; then
    echo other
  else
    checksum "$1"
  fi
}

# The checksum of every file the previous install placed.
declare -A installed_sum=()
if [ -f "$MANIFEST" ] && [ ! -L "$MANIFEST" ]; then
  while IFS= read -r line; do
    relative="${line#*  }"
    is_factory_path "$relative" && installed_sum[$relative]="${line%%  *}"
  done < "$MANIFEST"
fi

build_list="$(mktemp "$CONTENT/.factory-build.XXXXXX")"
new_list="$(mktemp "$CONTENT/.factory-content.XXXXXX")"
trap 'rm -f "$build_list" "$new_list"' EXIT

# The build's files with their checksums, as the list keeps them.
while IFS= read -r -d '' relative; do
  if [[ "$relative" == *$'\n'* ]]; then
    echo "install-factory-content: skipped '${relative//$'\n'/\\n}' (a line break in its name)" >&2
    continue
  fi
  printf '%s  %s\n' "$(checksum "$SOURCE/$relative")" "$relative"
done < <(cd "$SOURCE" && find "${FOLDERS[@]}" -type f -print0 | sort -z) > "$build_list"

# The new list names a file with the build's checksum once it is in place as
# the build has it; a file kept as it was keeps its earlier line, if any, so a
# change the user made still counts as one at the next install.
keep_record() {
  [ -z "${installed_sum[$1]+set}" ] || printf '%s  %s\n' "${installed_sum[$1]}" "$1" >> "$new_list"
}

# Copy each file beside its target, then rename it over the target, so a
# running program never reads half a file.
declare -A in_build=()
installed=0
kept=0
while IFS= read -r line; do
  sum="${line%%  *}"
  relative="${line#*  }"
  is_factory_path "$relative" || { echo "install-factory-content: skipped '$relative'" >&2; continue; }
  in_build[$relative]=1
  if passes_through_link "$relative"; then
    keep_record "$relative"
    continue
  fi
  target="$CONTENT/$relative"
  if [ -d "$target" ]; then
    echo "install-factory-content: kept the folder $target (a file of the build has its name)" >&2
    keep_record "$relative"
    continue
  fi
  current="$(state_of "$target")"
  if [ "$current" = other ]; then
    echo "install-factory-content: kept $target (not a regular file)" >&2
    keep_record "$relative"
    kept=$((kept + 1))
    continue
  fi
  if [ "$current" != absent ]; then
    if [ "$current" != "$sum" ]; then
      if [ -z "${installed_sum[$relative]+set}" ]; then
        echo "install-factory-content: kept $target (not put there by an install)" >&2
        kept=$((kept + 1))
        continue
      fi
      if [ "$current" != "${installed_sum[$relative]}" ]; then
        echo "install-factory-content: kept $target (changed since it was installed)" >&2
        keep_record "$relative"
        kept=$((kept + 1))
        continue
      fi
    fi
  fi
  if [ "$current" != "$sum" ]; then
    folder="${target%/*}"
    if [ ! -d "$folder" ] && ! mkdir -p "$folder" 2>/dev/null; then
      echo "install-factory-content: skipped $target (its folder cannot be made: a file may have its name)" >&2
      keep_record "$relative"
      continue
    fi
    temporary="$folder/.installing.$$.${target##*/}"
    install -m 644 "$SOURCE/$relative" "$temporary"
    # What is there now must still be what was compared above: the user may
    # have saved over it, or made it, in the meantime. Where nothing was,
    # the move itself refuses to replace what came meanwhile.
    moved=no
    if [ "$(state_of "$target")" = "$current" ]; then
      if [ "$current" = absent ]; then
        mv -n "$temporary" "$target" || true # newer versions fail when they keep the target
      else
        mv -f "$temporary" "$target"
      fi
      [ -e "$temporary" ] || moved=yes
    fi
    if [ "$moved" = no ]; then
      rm -f "$temporary"
      if [ "$current" = absent ]; then
        echo "install-factory-content: kept $target (made while installing)" >&2
      else
        echo "install-factory-content: kept $target (changed while installing)" >&2
      fi
      keep_record "$relative"
      kept=$((kept + 1))
      continue
    fi
  fi
  printf '%s\n' "$line" >> "$new_list"
  installed=$((installed + 1))
done < "$build_list"

# What the previous install placed and this build no longer has.
removed=0
if [ -f "$MANIFEST" ] && [ ! -L "$MANIFEST" ]; then
  while IFS= read -r line; do
    relative="${line#*  }"
    is_factory_path "$relative" || continue
    [ -z "${in_build[$relative]+set}" ] || continue
    passes_through_link "$relative" && continue
    target="$CONTENT/$relative"
    [ -e "$target" ] || continue
    if [ ! -f "$target" ]; then
      echo "install-factory-content: kept $target (not a regular file)" >&2
      kept=$((kept + 1))
      continue
    fi
    if [ "$(checksum "$target")" != "${installed_sum[$relative]}" ]; then
      echo "install-factory-content: kept $target (changed since it was installed)" >&2
      kept=$((kept + 1))
      continue
    fi
    # The user may save over it between that check and the removal: it is
    # renamed aside first (a save after that makes a new file at its name)
    # and compared again there, so what is removed is exactly what was
    # compared. A changed file goes back to its name.
    aside="$(mktemp "${target%/*}/.removing.XXXXXX" 2>/dev/null)" || {
      echo "install-factory-content: kept $target (its folder cannot be written)" >&2
      kept=$((kept + 1))
      continue
    }
    if ! mv -f -T "$target" "$aside" 2>/dev/null; then
      rm -f "$aside" # gone meanwhile, or no longer a file
      continue
    fi
    if [ -L "$aside" ] || [ ! -f "$aside" ] || [ "$(checksum "$aside")" != "${installed_sum[$relative]}" ]; then
      mv -n -T "$aside" "$target" 2>/dev/null || true # newer versions fail when they keep the target
      if [ -e "$aside" ] || [ -L "$aside" ]; then
        echo "install-factory-content: kept $aside (changed while installing; $target was made meanwhile)" >&2
      else
        echo "install-factory-content: kept $target (changed while installing)" >&2
      fi
      kept=$((kept + 1))
      continue
    fi
    rm -f "$aside"
    removed=$((removed + 1))
    # Its folder goes too once empty, up to (not including) the factory folder.
    folder="$(dirname "$relative")"
    while [[ "$folder" == */* ]]; do
      rmdir "$CONTENT/$folder" 2>/dev/null || break
      folder="$(dirname "$folder")"
    done
  done < "$MANIFEST"
fi

rm -f "$build_list"
mv -f "$new_list" "$MANIFEST"
trap - EXIT
echo "Installed $installed factory files into $CONTENT; removed $removed that the build no longer has; kept $kept the user changed or made"
