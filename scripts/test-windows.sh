#!/usr/bin/env bash
# Runs the Windows load test under Wine: the Windows VST3 built by scripts/build-windows.sh is
# loaded through JUCE's VST3 hosting, in a fresh private Wine prefix under a temporary home, so
# nothing touches the real user's folders. Arguments go to the test (e.g. --gtest_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."

test_binary=build-windows/tests/windows/pallix_wine_tests_artefacts/Release/pallix_wine_tests.exe
[ -f "$test_binary" ] || { echo "$test_binary is missing: run scripts/build-windows.sh first" >&2; exit 1; }

scratch=$(mktemp -d /tmp/pallix-wine-XXXXXX)
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
# No Mono or Gecko: the test needs neither, and their installers would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR DISPLAY
mkdir -p "$HOME"

wine=/usr/lib/wine/wine64
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT

"$wine" wineboot -i
# Windows without a display: JUCE's message window needs a driver, the null one is enough.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
/usr/lib/wine/wineserver -w

"$wine" "$test_binary" "$@"
