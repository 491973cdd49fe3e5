#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. a Release build of the plug-ins, tools, benchmarks and tests, all tests;
#   2. the tests again under AddressSanitizer with UndefinedBehaviourSanitizer;
#   3. the tests again under ThreadSanitizer.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh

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
TALVORA_TARGETS="talvora_tests talvora_gui_tests" bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVORA_SANITIZE=address -DTALVORA_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build/asan

echo "== ThreadSanitizer"
TALVORA_TARGETS="talvora_tests talvora_gui_tests" bash scripts/build.sh build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVORA_SANITIZE=thread -DTALVORA_BUILD_BENCHMARKS=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/tsan.supp" \
  run_ctest build/tsan

echo "== Fuzzing the state reader (libFuzzer with ASan+UBSan, bounded time)"
# The checked-in seeds stay as they are; new inputs go to the build's corpus.
CC=clang CXX=clang++ TALVORA_TARGETS=talvora_state_fuzz bash scripts/build.sh build/fuzz \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORA_SANITIZE=address -DTALVORA_BUILD_FUZZ=ON \
  -DTALVORA_BUILD_BENCHMARKS=OFF
mkdir -p build/fuzz/corpus
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build/fuzz/tests/fuzz/talvora_state_fuzz build/fuzz/corpus tests/fuzz/corpus \
  -max_total_time="${TALVORA_FUZZ_SECONDS:-60}" -timeout=10 -max_len=4096 -print_final_stats=1 \
  >/dev/null # the reader's own notes on old streams; libFuzzer reports on stderr
