#!/usr/bin/env bash
# Renders factory recipes with talvora-render alone, for auditioning sounds
# while they are being made: a C3 note and a C2-E3-G3-C4 chord per recipe (held 1 s of 2.5 s), at
# 48 kHz, velocity 100, clouds waited for.
#   tools/audition-recipes.sh OUT_DIR RECIPE...
# Writes OUT_DIR/<Folder>-<Name>.note.wav and .chord.wav. The factory models
# are turned into model files of a scratch content root inside OUT_DIR (never
# the real home folder); AUDITION_SAMPLES names a folder of WAV files to use
# as factory samples (for the Dirac wave). TALVORA_RENDER overrides the tool,
# AUDITION_JOBS (default 3) the number of renders run at once.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RENDER="${TALVORA_RENDER:-$ROOT/build/release/tools/talvora-render}"
OUT="$1"; shift
MODELS="$ROOT/resources/factory/models"

mkdir -p "$OUT/roots/data" "$OUT/roots/app" "$OUT/roots/docs" "$OUT/roots/config"
export XDG_DATA_HOME="$OUT/roots/data" XDG_CONFIG_HOME="$OUT/roots/config"
export TALVORA_APPDATA_DIR="$OUT/roots/app" TALVORA_DOCUMENTS_DIR="$OUT/roots/docs"
export TALVORA_CONFIG_DIR="$OUT/roots/config"
CONTENT="$OUT/roots/data/Mirsk/Talvora"
mkdir -p "$CONTENT/Factory Models" "$CONTENT/Factory Samples"
rm -f "$CONTENT/Factory Models/"*.txt

# Model sources to model files: comments dropped, four lines of eight times.
for source in "$MODELS"/*.model; do
  [ -e "$source" ] || continue
  name="$(basename "$source" .model)"
  grep -v '^[[:space:]]*#' "$source" | tr ',\n\t' '   ' | xargs -n 8 | sed 's/ /, /g' \
    > "$CONTENT/Factory Models/$name.txt"
done
if [ -n "${AUDITION_SAMPLES:-}" ]; then
  cp "$AUDITION_SAMPLES"/*.wav "$CONTENT/Factory Samples/"
fi

# The model box lists the two built-in models, then the files by name, case
# ignored.
model_index() {
  local wanted="$1" i=2 name
  case "$wanted" in steady) echo 0; return 0 ;; fast-paced) echo 1; return 0 ;; esac
  while IFS= read -r name; do
    if [ "$name" = "$wanted" ]; then echo "$i"; return 0; fi
    i=$((i + 1))
  done < <(for f in "$CONTENT/Factory Models/"*.txt; do basename "$f" .txt; done | LC_ALL=C sort -f)
  echo "unknown model '$wanted'" >&2
  return 1
}

render_recipe() {
  local recipe="$1" args=() name="" folder="" key value line
  while IFS= read -r line || [ -n "$line" ]; do
    line="${line%%#*}"
    [[ "$line" =~ ^[[:space:]]*$ ]] && continue
    key="$(echo "${line%%=*}" | xargs)"
    value="$(echo "${line#*=}" | xargs)"
    case "$key" in
      name) name="$value" ;;
      folder) folder="$value" ;;
      model) args+=(--value "95=$(model_index "$value")") ;;
      *) args+=(--value "$key=$value") ;;
    esac
  done < "$recipe"
  local base="$OUT/$folder-$name"
  "$RENDER" --out "$base.note.wav" --rate 48000 --seconds 2.5 --wait-clouds \
    --note 60:0:1:100 "${args[@]}"
  "$RENDER" --out "$base.chord.wav" --rate 48000 --seconds 2.5 --wait-clouds \
    --note 48:0:1:100 --note 64:0:1:100 --note 67:0:1:100 --note 72:0:1:100 "${args[@]}"
}

jobs_max="${AUDITION_JOBS:-3}"
for recipe in "$@"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  render_recipe "$recipe" &
done
wait
