#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when they are missing.
# Safe to run any number of times.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache
  juce-modules-source fst-dev libjack-jackd2-dev
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps imagemagick xdotool
  fonts-quicksand fonts-open-sans
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
