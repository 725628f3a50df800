#!/usr/bin/env bash
# Drives the Windows editor under Wine as a user would, with real pointer and key events on the
# X display Wine draws on: the host-level test opens the editor in a window of its own
# (HostedGate.EditorDrivenByPointerAndKeys) and doubles its size when asked; this chooses "Learn
# from input" from the settings menu while the test plays a voice, clicks Bypass, drags the Hold
# knob, types a Range value and opens the preset browser. Screenshots of the editor
# as it opened, at 1x and 2x, are compared with the Linux snapshots when their folder is given: after a slight blur that evens
# out font rasterising, a pixel may differ by 12 %, and any 16 x 16 tile where more than 15 % of
# the pixels differ beyond that fails, so a real drawing difference is caught (the shrunken wordmark
# fills its tiles at over 70 %; font rasterising stays near 2 %). The test itself checks the parameters.
#
#   drive-editor.sh WINE TEST_BINARY OUT_DIR [LINUX_SNAPSHOT_DIR]
set -euo pipefail

wine=$1 binary=$2 out=$3 reference=${4:-}
handshake=$(mktemp -d /tmp/pallix-drive-XXXXXX)
testPid=""
cleanup() {
    [ -n "$testPid" ] && kill "$testPid" 2>/dev/null || true
    rm -rf "$handshake"
}
trap cleanup EXIT

PALLIX_DRIVE_DIR=$("$wine" winepath -w "$handshake" 2>/dev/null | tr -d '\r')
export PALLIX_DRIVE_DIR
"$wine" "$binary" --gtest_filter=HostedGate.EditorDrivenByPointerAndKeys >"$out/driven-test.log" 2>&1 &
testPid=$!

waitFor() { # file seconds
    for _ in $(seq $(($2 * 10))); do
        [ -e "$handshake/$1" ] && return 0
        kill -0 "$testPid" 2>/dev/null || { echo "FAILED: the test ended early"; cat "$out/driven-test.log"; exit 1; }
        sleep 0.1
    done
    echo "FAILED: no '$1' from the test"; cat "$out/driven-test.log"; exit 1
}
waitFor ready 180
window=$(xdotool search --sync --onlyvisible --name "^Pallix Gate under test$" | head -1)

scale=1
origin() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
at() { origin; echo "$((X + $1 * scale)) $((Y + $2 * scale))"; }
. "$(dirname "$0")/../e2e/pointer.sh"
shot() { origin; import -window root -crop "$((820 * scale))x$((620 * scale))+$X+$Y" +repage "$out/$1.png"; }

fail=0
compareWithLinux() { # shot linux-snapshot
    [ -n "$reference" ] || return 0
    local mine="$out/$1.png" theirs="$reference/$2" mask="$out/$1-differs.png"
    [ -f "$theirs" ] || { echo "FAILED: no Linux snapshot $theirs"; fail=1; return; }
    # A blur of 1.5 px evens out how the two platforms rasterise glyph edges; a shape drawn at another
    # size or place still differs by far more than the tolerance over whole tiles.
    convert "$mine" -blur 0x1.5 "$out/$1-soft.png"
    convert "$theirs" -blur 0x1.5 "$out/$1-linux-soft.png"
    compare -fuzz 12% "$out/$1-soft.png" "$out/$1-linux-soft.png" -compose src -highlight-color white -lowlight-color black "$mask" 2>/dev/null || true
    local worst count
    worst=$(convert "$mask" -colorspace gray -scale 6.25% -format "%[fx:maxima]" info:)
    count=$(compare -metric AE -fuzz 12% "$out/$1-soft.png" "$out/$1-linux-soft.png" null: 2>&1 || true)
    rm -f "$out/$1-soft.png" "$out/$1-linux-soft.png"
    if awk -v w="$worst" 'BEGIN { exit !(w <= 0.15) }'; then
        echo "ok: $1 matches $2 ($count pixels beyond the tolerance, worst tile $worst)"
    else
        echo "FAILED: $1 differs from $2 (worst 16 px tile $worst, $count pixels); see $mask"; fail=1
    fi
}

# The pointer waits outside the window, so no hover changes what is compared.
away() { xdotool mousemove 1900 1290; sleep 0.5; }

# The editor as it opened, at 1x and then at twice the size.
away
shot 01-opened-1x
compareWithLinux 01-opened-1x gate-1x.png
touch "$handshake/resize"
waitFor resized 60
scale=2
away
shot 02-opened-2x
compareWithLinux 02-opened-2x gate-2x.png

# Driven at 2x: positions are design coordinates, scaled.
click 793 26                  # the settings menu; Learn is its last item
sleep 0.5
# The menu opens past the editor's right edge: the shot takes the header's right end to the screen's.
origin; import -window root -crop "$((1920 - X - 600 * scale))x$((250 * scale))+$((X + 600 * scale))+$Y" +repage "$out/03-settings-2x.png"
xdotool key Up Return
touch "$handshake/learn"
waitFor learned 90            # the test plays until Learn sets the threshold
away
shot 04-learned-2x
click 763 604                 # Bypass
drag 182 484 0 -40            # Hold, up
click 359 320                 # Range: double-click to type
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 60 "30"
xdotool key Return
sleep 0.5
away
shot 05-edited-2x
click 396 26                  # the preset browser
sleep 0.5
shot 06-browser-2x
xdotool key Escape
sleep 0.5

touch "$handshake/done"
status=0
wait "$testPid" || status=$?
testPid=""
cat "$out/driven-test.log"
[ $status -eq 0 ] || { echo "FAILED: the driven test"; exit 1; }
exit $fail
