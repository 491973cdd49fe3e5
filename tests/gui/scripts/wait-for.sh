# Sourced by the window scripts: wait_for CONDITION [TENTHS] polls the shell
# condition about ten times a second, for at most TENTHS tenths of a second
# (default 600: a minute, a guard against a hang on a busy machine, never
# a speed bound), and ends the script when it never holds.
wait_for() {
  for _ in $(seq "${2:-600}"); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $1"; exit 1
}
