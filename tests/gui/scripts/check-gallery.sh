#!/usr/bin/env bash
# The snapshot tool's gallery: it writes a PNG of the expected size whose
# background is the editor's fill, for a person to look at afterwards.
#   check-gallery.sh <talvora-snapshot> <out.png>
set -euo pipefail
TOOL="$1"; OUT="$2"
mkdir -p "$(dirname "$OUT")"
rm -f "$OUT"

"$TOOL" --gallery "$OUT" >/dev/null
size="$(identify -format '%wx%h' "$OUT")"
[ "$size" = "980x700" ] || { echo "gallery is $size, expected 980x700"; exit 1; }
corner="$(convert "$OUT" -format '%[hex:p{5,5}]' info:)"
[ "${corner:0:6}" = "555555" ] || { echo "background is #$corner, expected #555555"; exit 1; }
echo "gallery written to $OUT"
