#!/usr/bin/env bash
# Runs the Windows host-level test under Wine: the Windows VST3 built by scripts/build-windows.sh is
# loaded through JUCE's VST3 hosting, in a fresh private Wine prefix under a temporary home, so
# nothing touches the real user's folders. Wine draws through its X11 driver on a private Xvfb
# display, so the editor really opens. Then tests/windows/drive-editor.sh drives the editor with
# real pointer and key events and compares it with the Linux snapshots in PALLIX_LINUX_SNAPSHOTS
# (gate-1x.png, gate-2x.png, from tools/snapshot.sh) when that is set. Screenshots and differences
# are kept in build-windows/wine-screens. Arguments go to the test (e.g. --gtest_filter=...).
set -euo pipefail
cd "$(dirname "$0")/.."

test_binary=build-windows/tests/windows/pallix_wine_tests_artefacts/Release/pallix_wine_tests.exe
[ -f "$test_binary" ] || { echo "$test_binary is missing: run scripts/build-windows.sh first" >&2; exit 1; }

scratch=$(mktemp -d /tmp/pallix-wine-XXXXXX)
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
# No Mono or Gecko: the test needs neither, and their installers would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME"

# A free display number for our own server.
display=70
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1920x1300x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!

wine=/usr/lib/wine/wine64
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$wine" wineboot -i
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null
/usr/lib/wine/wineserver -w

"$wine" "$test_binary" "$@"

out=build-windows/wine-screens
rm -rf "$out"
mkdir -p "$out"
tests/windows/drive-editor.sh "$wine" "$test_binary" "$out" "${PALLIX_LINUX_SNAPSHOTS:-}"
