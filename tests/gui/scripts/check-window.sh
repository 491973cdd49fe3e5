#!/usr/bin/env bash
# Drives the snapshot tool's demo window with real X input (xdotool) and reads
# the screen back (ImageMagick's import):
#   - a click on the "Preset" box opens the dark list right below it, at
#     least as wide as the box;
#   - clicking an entry prints its id once;
#   - Escape closes the list and prints nothing.
#   check-window.sh <talvora-snapshot> <work folder>
set -euo pipefail
TOOL="$1"; WORK="$2"
mkdir -p "$WORK"
OUT="$WORK/window-output.txt"
SHOT="$WORK/window-screen.png"

"$TOOL" --window >"$OUT" 2>"$WORK/window-errors.txt" &
PID=$!
trap 'kill "$PID" 2>/dev/null || true' EXIT

# shellcheck source=wait-for.sh
source "$(dirname "$0")/wait-for.sh"

# The window sits at (100, 100); the "Preset" box at (20, 20), 240 x 30.
BOX_LEFT=120; BOX_RIGHT=359; BOX_BOTTOM=150; BOX_MID_X=240; BOX_MID_Y=135

brightness() { # x y -> 0..255 of the screen pixel, from the last screenshot
  convert "$SHOT" -format "%[fx:int(255*intensity)]" -crop "1x1+$1+$2" info:
}
screenshot() { import -window root "$SHOT"; }
list_open() { screenshot; [ "$(brightness "$BOX_MID_X" $((BOX_BOTTOM + 6)))" -lt 110 ]; }
list_closed() { screenshot; [ "$(brightness "$BOX_MID_X" $((BOX_BOTTOM + 6)))" -gt 180 ]; }

wait_for 'grep -q ready "$OUT"'
wait_for 'list_closed'

xdotool mousemove "$BOX_MID_X" "$BOX_MID_Y" click 1
wait_for 'list_open'
cp "$SHOT" "$WORK/window-preset-list.png"

# Right below the box: the first rows under it are the list's dark ones, and
# the list reaches both edges of the box.
for x in $((BOX_LEFT + 2)) $((BOX_RIGHT - 2)); do
  b="$(brightness "$x" $((BOX_BOTTOM + 6)))"
  [ "$b" -lt 110 ] || { echo "no dark list below the box at x=$x (brightness $b)"; exit 1; }
done
above="$(brightness "$BOX_MID_X" $((BOX_BOTTOM - 40)))"
[ "$above" -gt 180 ] || { echo "the list covers the window above the box"; exit 1; }

# Rows are 20 pixels high (box height 30 limited to 20): "Pad" is the second.
# The list ignores a release in its first 250 ms, so wait before clicking.
sleep 0.5
xdotool mousemove "$BOX_MID_X" $((BOX_BOTTOM + 2 + 20 + 10))
sleep 0.3
xdotool click 1
wait_for 'grep -q "combo Preset" "$OUT"'
sleep 0.5
[ "$(grep -c "combo Preset" "$OUT")" -eq 1 ] || { echo "expected one line:"; cat "$OUT"; exit 1; }
grep -qx "combo Preset 2" "$OUT" || { echo "expected 'combo Preset 2':"; cat "$OUT"; exit 1; }
wait_for 'list_closed'

# Open again and leave with Escape: the list closes, nothing is printed.
xdotool mousemove "$BOX_MID_X" "$BOX_MID_Y" click 1
wait_for 'list_open'
lines_before="$(wc -l <"$OUT")"
xdotool key Escape
wait_for 'list_closed'
sleep 0.5
[ "$(wc -l <"$OUT")" -eq "$lines_before" ] || { echo "Escape printed:"; cat "$OUT"; exit 1; }
echo "window checks passed"
