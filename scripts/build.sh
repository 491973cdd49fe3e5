#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh <build-dir> [extra cmake arguments...]
# TALVORA_TARGETS limits the build to some targets (default: all).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="$1"; shift

export CCACHE_BASEDIR="$ROOT"
export CCACHE_SLOPPINESS=time_macros
JOBS="${TALVORA_JOBS:-$(nproc)}"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
if [ -n "${TALVORA_TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$BUILD_DIR" -j "$JOBS" --target ${TALVORA_TARGETS}
else
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
