#!/usr/bin/env bash
# Runs the standalone program as a user starts it, under the X server of the
# test run and with its folders in the build tree:
#   - it opens one window "Talvora" and says on standard output, while it
#     runs, that it has no audio device when the machine has none;
#   - a second start ends by itself and opens no second window;
#   - Ctrl+Q in the window quits the program, which ends with status 0.
#   check-standalone.sh <TalvoraStandalone> <work folder>
set -euo pipefail
PROGRAM="$1"; WORK="$2"
rm -rf "$WORK"; mkdir -p "$WORK"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
export TALVORA_CONFIG_DIR="$WORK/config/Mirsk/Talvora" TALVORA_DOCUMENTS_DIR="$WORK/documents" TALVORA_APPDATA_DIR="$WORK/appdata"
mkdir -p "$HOME"

# Under AddressSanitizer: the project's leak suppressions and the program's own
# (libX11's caches, see standalone-lsan.supp), which need a full unwind.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
  cat "$SCRIPTS/../../lsan.supp" "$SCRIPTS/standalone-lsan.supp" >"$WORK/lsan.supp"
  export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$WORK/lsan.supp"
fi

# shellcheck source=wait-for.sh
source "$(dirname "$0")/wait-for.sh"
windows() { xdotool search --onlyvisible --name '^Talvora$' 2>/dev/null || true; }

# The program allows one instance per machine (a lock file in /var/tmp): on a
# shared machine another Talvora may hold it for a while, and then this start
# ends at once, as a second start does. It is started again until it stays.
PID=""
trap '[ -z "$PID" ] || kill "$PID" 2>/dev/null || true' EXIT
for attempt in $(seq 20); do
  "$PROGRAM" >"$WORK/first-output.txt" 2>"$WORK/first-errors.txt" &
  PID=$!
  wait_for '[ -n "$(windows)" ] || ! kill -0 "$PID" 2>/dev/null'
  [ -z "$(windows)" ] || break
  first_status=0; wait "$PID" || first_status=$?
  [ "$first_status" -eq 0 ] || { echo "the program ended with status $first_status"; cat "$WORK/first-errors.txt"; exit 1; }
  echo "another instance holds the machine's lock (start $attempt); starting again"
  PID=""
  sleep 5
done
[ -n "$PID" ] || { echo "another instance held the machine's lock throughout"; exit 1; }
WINDOW="$(windows | head -n 1)"
import -window root "$WORK/standalone-screen.png"

# The word on the missing device reaches the file while the program runs,
# also when standard output is a file or a pipe rather than a terminal.
if [ ! -d /dev/snd ]; then
  wait_for 'grep -qx "no audio output device: .*" "$WORK/first-output.txt"'
fi

# The second start hands over to the first and ends.
"$PROGRAM" >"$WORK/second-output.txt" 2>"$WORK/second-errors.txt" &
SECOND=$!
wait_for '! kill -0 "$SECOND" 2>/dev/null'
second_status=0; wait "$SECOND" || second_status=$?
[ "$second_status" -eq 0 ] || { echo "the second start ended with status $second_status"; exit 1; }
[ "$(windows | wc -l)" -eq 1 ] || { echo "a second window opened"; exit 1; }
kill -0 "$PID" || { echo "the first program ended"; exit 1; }

xdotool windowfocus --sync "$WINDOW"
xdotool key --clearmodifiers ctrl+q
wait_for '! kill -0 "$PID" 2>/dev/null'
trap - EXIT
status=0; wait "$PID" || status=$?
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat "$WORK/first-errors.txt"; exit 1; }

echo "standalone checks passed"
