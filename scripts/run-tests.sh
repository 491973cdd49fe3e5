#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. a Release build of the plug-ins, tools, benchmarks and tests, all tests;
#   2. the tests again under AddressSanitizer with UndefinedBehaviourSanitizer,
#      with the VST3 loaded into a host and the render tool's demo lines;
#   3. the tests again under ThreadSanitizer;
#   4. every file the product reads fuzzed for a bounded time.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
# The four build trees take some 4 GB together; a shared machine may have less.
echo "== Free disk space here: $(df -h --output=avail . | tail -n 1 | tr -d ' ')"

# The AAX library, its tests and the stand-in host that loads it.
AAX_TARGETS="Talvora_AAX aax-fakehost talvora_aax_tests"

# Every stage runs under its own X server: the GUI tests (label gui) open windows.
# -noreset keeps the server from resetting (and refusing connections) whenever
# one test program leaves and the next has not connected yet.
run_ctest() {
  local dir="$1"; shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$(nproc)" "$@")
}

echo "== Release build"
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
run_ctest build/release

echo "== AddressSanitizer + UndefinedBehaviourSanitizer"
# The tests, and the plug-in itself: ctest loads the VST3 into plugin-probe
# (parameters, state round trip, rendered notes) and runs the render tool's
# demo lines. Leaks are reported, except the framework's own named in the file.
TALVORA_TARGETS="talvora_tests talvora_gui_tests $AAX_TARGETS talvora-render plugin-probe Talvora_VST3 TalvoraStandalone" bash scripts/build.sh build/asan \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORA_SANITIZE=address -DTALVORA_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build/asan

echo "== ThreadSanitizer"
TALVORA_TARGETS="talvora_tests talvora_gui_tests $AAX_TARGETS TalvoraStandalone" bash scripts/build.sh build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVORA_SANITIZE=thread -DTALVORA_BUILD_BENCHMARKS=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" \
  run_ctest build/tsan

echo "== Fuzzing every file the product reads (libFuzzer with ASan+UBSan, bounded time each)"
# The checked-in seeds stay as they are; new inputs go to the build's corpus,
# an input that fails to build/fuzz/<target>-crash-... (or -timeout-...).
# Seed folders follow the target's name, several joined by "+". A regression
# folder holds inputs that once failed; libFuzzer runs every seed once before
# it mutates any, so each of them is checked at every run.
# A fixed seed and a fixed number of runs bound the work; the sequence still
# differs a little from run to run (the fuzzer learns from compared values,
# addresses among them), so a fault any run can reach must be mended, not
# left to luck. The time limit only stops a slow machine early.
FUZZ_TARGETS=(talvora_state_fuzz:corpus+corpus-state-regressions
              talvora_host_state_fuzz:corpus+corpus-state-regressions talvora_settings_fuzz:corpus-settings
              talvora_model_fuzz:corpus-model talvora_sample_fuzz:corpus-sample talvora_midi_fuzz:corpus-midi
              talvora_device_state_fuzz:corpus-devices talvora_aax_chunk_fuzz:chunk-corpus)
CC=clang CXX=clang++ TALVORA_TARGETS="${FUZZ_TARGETS[*]%%:*}" bash scripts/build.sh build/fuzz \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORA_SANITIZE=address -DTALVORA_BUILD_FUZZ=ON \
  -DTALVORA_BUILD_BENCHMARKS=OFF
failed=()
for entry in "${FUZZ_TARGETS[@]}"; do
  target="${entry%%:*}"; seeds=()
  IFS=+ read -ra folders <<< "${entry#*:}"
  for folder in "${folders[@]}"; do seeds+=("tests/fuzz/$folder"); done
  echo "-- $target"
  mkdir -p "build/fuzz/corpus/$target"
  # The readers' own notes go to stdout; libFuzzer reports on stderr, kept
  # in build/fuzz/<target>.log, its end shown when the target fails.
  if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build/fuzz/tests/fuzz/$target" "build/fuzz/corpus/$target" "${seeds[@]}" \
      -seed=1 -runs="${TALVORA_FUZZ_RUNS:-20000}" -max_total_time=120 -timeout=60 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/$target-" >/dev/null 2>"build/fuzz/$target.log"; then
    failed+=("$target")
    grep -v -E '^#[0-9]+ ' "build/fuzz/$target.log" | tail -n 80
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
