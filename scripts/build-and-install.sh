#!/usr/bin/env bash
# Builds Pallix Gate in every format and installs it for the current user with cmake --install:
# the VST3 into ~/.vst3, the LV2 into ~/.lv2, the Standalone (pallix-gate) and the offline
# renderer (pallix) into ~/.local/bin, their manual pages and the Standalone's menu entry into
# ~/.local/share.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset user
cmake --build --preset install

# A bundle is replaced whole, so no file of an older version stays behind in it.
rm -rf "$HOME/.vst3/Pallix Gate.vst3" "$HOME/.lv2/Pallix Gate.lv2"
# pallix-live.service runs /usr/bin/pallix: it comes with the package only.
for component in VST3 LV2 Standalone CLI; do
    cmake --install build --component "$component"
done

echo "Installed: $HOME/.vst3/Pallix Gate.vst3, $HOME/.lv2/Pallix Gate.lv2, $HOME/.local/bin/pallix-gate, $HOME/.local/bin/pallix"
