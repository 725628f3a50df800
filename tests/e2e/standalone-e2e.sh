#!/usr/bin/env bash
# Drives the Standalone as a user would, under Xvfb with real pointer and key events: load a
# preset from the browser, drag the threshold line on the screen, drag a knob, type a value,
# resize the window, quit. Then checks the state the Standalone saved, and keeps screenshots.
#
#   standalone-e2e.sh STANDALONE STATE_DUMP OUT_DIR
set -euo pipefail

app=$1 dump=$2 out=$3
mkdir -p "$out"
work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

# A free display number for our own server.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 2000x1500x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
appPid=""
cleanup() {
    [ -n "$appPid" ] && kill "$appPid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$app" >"$work/app.log" 2>&1 &
appPid=$!
window=$(xdotool search --sync --onlyvisible --name "^Pallix Noise Gate$" | head -1)
# Top left, so the window still fits the screen at twice the size. The window may still be placing
# itself (and places itself again after a resize), so repeat until it stays there.
park() {
    local settled=0
    for _ in $(seq 60); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if [ "$X" -eq 0 ] && [ "$Y" -eq 0 ]; then
            settled=$((settled + 1))
            [ $settled -ge 3 ] && return 0
        else
            settled=0
            xdotool windowmove "$window" 0 0
        fi
        sleep 0.2
    done
}
park

# The editor sits at the bottom of the window, inside a thin border; positions below are in the
# editor's design coordinates (820 x 620), scaled by the editor's current size.
scale=1
origin() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    border=$(( (WIDTH - 820 * scale) / 2 ))
    left=$((X + border))
    top=$((Y + HEIGHT - border - 620 * scale))
}
at() { origin; echo "$((left + $1 * scale)) $((top + $2 * scale))"; }
. "$(dirname "$0")/pointer.sh"
shot() { import -window root -crop "$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')+$(origin; echo "$X+$Y")" "$out/$1.png"; }

shot 01-opened

# The preset browser: open it from the preset field, search, pick with the keys.
click 396 26
xdotool type --delay 40 "Metal"
sleep 0.3
shot 02-browser
xdotool key Down Return
sleep 0.5

# The threshold line of "Metal Chug" (-32 dB) sits 92 px into the 180 px plot: drag it 20 px down.
drag 322 154 0 20
# Hold: drag its dial up; Range: double-click, type, Return.
drag 182 484 0 -40
click 359 320
xdotool click --repeat 2 --delay 80 1
sleep 0.5
shot 03-typing
xdotool key ctrl+a
xdotool type --delay 40 "30"
xdotool key Return
sleep 0.5
shot 04-edited

# Learn from the settings menu (its last item), then Esc. With no audio device
# here nothing flows, so it listens until cancelled; the footer shows it, then the help again.
footer() { origin; import -window root -crop "$((598 * scale))x$((30 * scale))+$((left + 14 * scale))+$((top + 588 * scale))" +repage "$out/$1.png"; }
learnThenEsc() { # suffix
    move 793 26
    sleep 0.3
    footer "footer-before-$1"
    click 793 26
    xdotool key --delay 150 Up Return
    sleep 0.8
    shot "learn-listening-$1"
    footer "footer-listening-$1"
    xdotool key Escape
    sleep 0.5
    footer "footer-cancelled-$1"
    local listening cancelled
    listening=$(compare -metric AE "$out/footer-before-$1.png" "$out/footer-listening-$1.png" null: 2>&1 || true)
    cancelled=$(compare -metric AE "$out/footer-before-$1.png" "$out/footer-cancelled-$1.png" null: 2>&1 || true)
    if [ "${listening%% *}" -gt 500 ] && [ "${cancelled%% *}" -lt 50 ]; then
        echo "ok: Learn shown in the footer at $1 ($listening pixels), gone after Esc ($cancelled)"
    else
        echo "FAILED: Learn at $1: the footer changed by $listening pixels when listening, $cancelled after Esc"; learnFailed=1
    fi
}
learnFailed=0
learnThenEsc 1x

# Twice the size: the whole editor scales.
xdotool windowsize "$window" 1648 1304
sleep 1.5
park
scale=2
shot 05-resized-2x
learnThenEsc 2x

# Quit through the window's close button; the Standalone saves its state on the way out. A busy
# machine may swallow the first click while the window is still settling, so click again.
for attempt in 1 2 3; do
    origin
    xdotool mousemove $((X + WIDTH - 18)) $((Y + 14)) click 1
    for _ in $(seq 100); do kill -0 "$appPid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$appPid" 2>/dev/null || break
done
kill -0 "$appPid" 2>/dev/null && { echo "FAILED: the Standalone did not quit from its close button"; exit 1; }
appPid=""

settings="$XDG_CONFIG_HOME/Pallix Noise Gate.settings"
[ -f "$settings" ] || settings="$HOME/.config/Pallix Noise Gate.settings"
"$dump" "$settings" > "$out/state.xml" || { echo "FAILED: no saved state in $settings"; exit 1; }

value() { sed -n "s/.*<PARAM id=\"$1\" value=\"\([^\"]*\)\".*/\1/p" "$out/state.xml" | head -1; }
fail=0
check() { # name actual low high
    if awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'; then
        echo "ok: $1 = $2"
    else
        echo "FAILED: $1 = '$2', expected $3 .. $4"; fail=1
    fi
}
check "style (Metal Chug is Classic)" "$(value style)" 0 0
check "scLowCut (from Metal Chug)" "$(value scLowCut)" 99.5 100.5
check "threshold (line dragged 20 px down from -32)" "$(value threshold)" -44.5 -42.0
check "hold (dragged up from 8 ms)" "$(value hold)" 8.5 5000
check "range (typed)" "$(value range)" 29.99 30.01
grep -q 'presetName="Metal Chug"' "$out/state.xml" && echo "ok: preset name" || { echo "FAILED: preset name"; fail=1; }
grep -q 'uiScale="2' "$out/state.xml" && echo "ok: interface scale stored" || { echo "FAILED: uiScale"; fail=1; }
[ $learnFailed -eq 0 ] || fail=1
exit $fail
