#!/usr/bin/env bash
# Opens the plug-in's editor as a host shows it (the snapshot tool's window),
# picks "Open ..." in the header's preset menu with real X input (xdotool),
# and ends the tool with SIGTERM while the file chooser is open: the editor
# goes with the chooser open, then the framework shuts down. The tool must
# end with status 0 (before, the framework's shut-down freed the chooser's
# dialog box and the tool aborted).
#   check-editor-closes-with-chooser.sh <talvora-snapshot> <work folder>
set -euo pipefail
TOOL="$1"; WORK="$2"
rm -rf "$WORK"; mkdir -p "$WORK/home"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export TALVORA_CONFIG_DIR="$WORK/config/Mirsk/Talvora" TALVORA_DOCUMENTS_DIR="$WORK/documents" TALVORA_APPDATA_DIR="$WORK/appdata"

"$TOOL" --window --editor >"$WORK/output.txt" 2>"$WORK/errors.txt" &
PID=$!
trap 'kill "$PID" 2>/dev/null || true' EXIT

# shellcheck source=wait-for.sh
source "$(dirname "$0")/wait-for.sh"
chooser() { xdotool search --onlyvisible --name '^Choose a file to open' 2>/dev/null || true; }
wait_for 'grep -q ready "$WORK/output.txt"'

# The editor sits at (100, 100); the "Preset" box at (368, 32), 240 x 30;
# "Open ..." is the first row of its list, 20 pixels high, right below it.
BOX_X=588; BOX_Y=147; FIRST_ROW_Y=174
xdotool mousemove "$BOX_X" "$BOX_Y" click 1
# The list ignores a release in its first 250 ms, so wait before choosing.
sleep 0.5
xdotool mousemove "$BOX_X" "$FIRST_ROW_Y"
sleep 0.3
xdotool click 1
wait_for '[ -n "$(chooser)" ]'
import -window root "$WORK/editor-with-chooser.png"

kill -TERM "$PID"
trap - EXIT
status=0; wait "$PID" || status=$?
[ "$status" -eq 0 ] || { echo "the tool ended with status $status"; cat "$WORK/errors.txt"; exit 1; }
echo "editor closed with the chooser open"
