#!/usr/bin/env bash
# Sets up the machine, builds Talvora, installs the plug-ins into ~/.vst3 and
# ~/.vst and the factory presets, models and samples into the content folder
# (scripts/install-factory-content.sh), and renders a short demo phrase to
# out/talvora-demo.wav (the classic voice) and out/talvora-cloud-demo.wav
# (with the delay clouds).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release

ARTEFACTS=build/release/Talvora_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/Talvora.vst3"
cp -R "$ARTEFACTS/VST3/Talvora.vst3" "$HOME/.vst3/"
cp "$ARTEFACTS/VST/libTalvora.so" "$HOME/.vst/Talvora.so"
echo "Installed $HOME/.vst3/Talvora.vst3 and $HOME/.vst/Talvora.so"

# The build made the factory content in build/release/factory.
bash scripts/install-factory-content.sh build/release/factory

mkdir -p out
build/release/tools/talvora-render --out out/talvora-demo.wav --seconds 4 \
  --note 57:0.0:0.9:100 --note 60:0.5:0.9:90 --note 64:1.0:0.9:90 --note 69:1.5:2.0:110
echo "Rendered out/talvora-demo.wav"

# The same phrase half dry, half through the delay clouds: the clouds are
# switched on as the editor does it (value 98 "Talv-Active", which no host may
# move), the mix is a host write (slot 47 "Dry/Wet Mix"), and the render waits
# until every key's cloud is rendered.
build/release/tools/talvora-render --out out/talvora-cloud-demo.wav --seconds 4 \
  --note 57:0.0:0.9:100 --note 60:0.5:0.9:90 --note 64:1.0:0.9:90 --note 69:1.5:2.0:110 \
  --value 98=1 --param 47=0.5 --wait-clouds
echo "Rendered out/talvora-cloud-demo.wav"
