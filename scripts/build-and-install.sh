#!/usr/bin/env bash
# Builds Pallix Gate in every format and installs the plug-ins for the current user:
# VST3 into ~/.vst3, LV2 into ~/.lv2, the Standalone and the offline renderer into ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j2 --target PallixGate_VST3 PallixGate_LV2 PallixGate_Standalone pallix

artefacts=build/gate/PallixGate_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Pallix Gate.vst3" "$HOME/.lv2/Pallix Gate.lv2"
cp -R "$artefacts/VST3/Pallix Gate.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Pallix Gate.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/Pallix Gate" "$HOME/.local/bin/pallix-gate"
install -m 755 build/cli/pallix "$HOME/.local/bin/pallix"

echo "Installed: $HOME/.vst3/Pallix Gate.vst3, $HOME/.lv2/Pallix Gate.lv2, $HOME/.local/bin/pallix-gate, $HOME/.local/bin/pallix"
