#!/usr/bin/env bash
# Runs the standalone program as a user starts it, under the X server of the
# test run and with its folders in the build tree:
#   - it opens one window "Talvora" and says on standard output, while it
#     runs, that it has no audio device when the machine has none;
#   - a second start with the same settings folder says so in one line, ends
#     with status 0 and opens no second window; one with a settings folder of
#     its own runs beside the first, whatever else runs on the machine;
#   - Ctrl+Q in the window quits the program, which ends with status 0;
#   - a killed program leaves nothing that keeps the next start from running;
#   - a start without a display says so and ends with status 1.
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

PID=""; OTHER=""
trap 'for p in $PID $OTHER; do kill -9 "$p" 2>/dev/null || true; done' EXIT

# start_program NAME: runs the program in the background with its output in
# NAME-output.txt and waits for its window; the new window lands in NEW_WINDOW.
start_program() {
  local before; before="$(windows)"
  "$PROGRAM" >"$WORK/$1-output.txt" 2>"$WORK/$1-errors.txt" &
  STARTED=$!
  wait_for '[ -n "$(comm -13 <(echo "$before" | sort) <(windows | sort))" ] || ! kill -0 "$STARTED" 2>/dev/null'
  NEW_WINDOW="$(comm -13 <(echo "$before" | sort) <(windows | sort) | head -n 1)"
  [ -n "$NEW_WINDOW" ] || { echo "$1: the program ended without a window"; cat "$WORK/$1-output.txt" "$WORK/$1-errors.txt"; exit 1; }
}

# quit_program PID WINDOW NAME: Ctrl+Q in the window; the program ends with status 0.
quit_program() {
  xdotool windowfocus --sync "$2"
  xdotool key --clearmodifiers ctrl+q
  wait_for "! kill -0 $1 2>/dev/null"
  local status=0; wait "$1" || status=$?
  [ "$status" -eq 0 ] || { echo "$3: the program ended with status $status"; cat "$WORK/$3-errors.txt"; exit 1; }
}

start_program first
PID=$STARTED
WINDOW="$NEW_WINDOW"
import -window root "$WORK/standalone-screen.png"

# The word on the missing device reaches the file while the program runs,
# also when standard output is a file or a pipe rather than a terminal.
if [ ! -d /dev/snd ]; then
  wait_for 'grep -qx "no audio output device: .*" "$WORK/first-output.txt"'
fi

# A second start with the same settings folder says so and ends.
"$PROGRAM" >"$WORK/second-output.txt" 2>"$WORK/second-errors.txt" &
SECOND=$!
wait_for '! kill -0 "$SECOND" 2>/dev/null'
second_status=0; wait "$SECOND" || second_status=$?
[ "$second_status" -eq 0 ] || { echo "the second start ended with status $second_status"; exit 1; }
expected="another Talvora runs with the settings in $TALVORA_CONFIG_DIR"
[ "$(cat "$WORK/second-output.txt")" = "$expected" ] || { echo "the second start said:"; cat "$WORK/second-output.txt"; exit 1; }
[ "$(windows | wc -l)" -eq 1 ] || { echo "a second window opened"; exit 1; }
kill -0 "$PID" || { echo "the first program ended"; exit 1; }

# One with a settings folder of its own runs beside it.
TALVORA_CONFIG_DIR="$WORK/other-config" start_program other
OTHER=$STARTED
[ "$(windows | wc -l)" -eq 2 ] || { echo "the program with its own settings folder opened no second window"; exit 1; }
quit_program "$OTHER" "$NEW_WINDOW" other
OTHER=""

quit_program "$PID" "$WINDOW" first
PID=""

# A killed program leaves its lock file behind, but not the lock.
start_program killed
kill -9 "$STARTED"; wait "$STARTED" 2>/dev/null || true
[ -e "$TALVORA_CONFIG_DIR/instance.lock" ] || { echo "no lock file in the settings folder"; exit 1; }
start_program after-kill
PID=$STARTED
quit_program "$PID" "$NEW_WINDOW" after-kill
PID=""
trap - EXIT

# Started where there is no display, it says so in one line and ends with status 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" >"$WORK/no-display-output.txt" 2>"$WORK/no-display-errors.txt" || status=$?
[ "$status" -eq 1 ] || { echo "without a display the program ended with status $status"; cat "$WORK/no-display-errors.txt"; exit 1; }
[ "$(cat "$WORK/no-display-output.txt")" = "no display to show the Talvora window on" ] \
  || { echo "without a display the program said:"; cat "$WORK/no-display-output.txt"; exit 1; }

echo "standalone checks passed"
