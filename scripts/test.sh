#!/usr/bin/env bash
# Builds everything and runs every test: unit, processor, host-level (the built VST3 loaded
# through JUCE's VST3 hosting) and the LV2 bundle checked with the LV2 library's own tools; then
# cross-builds the Windows VST3 and runs the same host-level test on it under Wine, where its
# editor is also driven and compared with the Linux snapshots; last, makes the Debian package and
# the Windows zip and tests them as installed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset release
cmake --build --preset release

# One X server for the whole run: the editor tests use the clipboard and real windows. Every test
# process is its client, so it must not reset whenever the last one leaves (Xvfb's default): a
# process connecting during a reset is dropped. A hung test fails after the timeout, by name.
xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" ctest --test-dir build --output-on-failure -j2 --timeout 300 | tee build/ctest.log
linuxTests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' build/ctest.log)

# Everything read from outside (host blobs, preset and favourites files) under libFuzzer.
scripts/fuzz.sh

scripts/build-windows.sh
# The Windows editor is opened, driven and compared with these Linux snapshots under Wine.
xvfb-run -a -s "-screen 0 1920x1200x24" build/tools/pallix_snapshot build/snapshots >/dev/null
PALLIX_LINUX_SNAPSHOTS="$PWD/build/snapshots" scripts/test-windows.sh | tee build/wine-tests.log
wineTests=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' build/wine-tests.log | awk '{ n += $1 } END { print n + 0 }')

# The .deb and the Windows zip, installed into a scratch root and unpacked, as users get them.
scripts/package.sh
scripts/test-package.sh windows

# Reached only when every step passed (the script stops at the first failure).
echo "tests: $((${linuxTests:-0} + ${wineTests:-0})) passed, 0 failed"
