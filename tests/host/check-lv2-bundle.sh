#!/usr/bin/env bash
# Checks the LV2 bundle with the LV2 library's own tools: its Turtle must pass the LV2 schemas
# (lv2_validate, no errors); it must be listed under our URI, require no feature, name its
# maintainer by a mailto: address, have a latency port, four required audio inputs (main and
# sidechain pairs, none optional), audio ports named for hosts' routing dialogs with the sidechain
# pair marked, the factory presets, and one control port per parameter with Style's labels.
set -euo pipefail
export LV2_PATH="$(cd "$1" && pwd)"
uri="https://ferrin.engineering/plugins/pallix-gate"

# lv2_validate splits its arguments on spaces, so the bundle is checked from a copy at a plain path.
plain=$(mktemp -d /tmp/pallix-lv2-XXXXXX)
trap 'rm -rf "$plain"' EXIT
cp -R "$LV2_PATH"/*.lv2 "$plain/bundle.lv2"
validation=$(lv2_validate "$plain"/bundle.lv2/*.ttl 2>&1) || true
grep -q "^Found 0 errors among" <<<"$validation" || { printf 'lv2_validate:\n%s\n' "$validation"; exit 1; }

lv2ls | grep -qx "$uri" || { echo "not listed: $uri"; exit 1; }
info=$(lv2info "$uri")
grep -q "Name: *Pallix Noise Gate" <<<"$info" || { echo "wrong name"; exit 1; }
grep -q "Has latency: *yes" <<<"$info" || { echo "no latency port"; exit 1; }
! grep -q "Required Features" <<<"$info" || { echo "requires a feature a minimal host may lack"; exit 1; }
grep -q "Author Email: *mailto:plugins@ferrin.engineering$" <<<"$info" || { echo "the maintainer's mail is no mailto: address"; exit 1; }
grep -q "^[[:space:]]*Podcast Room Noise$" <<<"$info" || { echo "factory presets not listed"; exit 1; }
inputs=$(grep -c "Symbol: *audio_in_" <<<"$info")
[ "$inputs" -eq 4 ] || { echo "expected 4 audio inputs, found $inputs"; exit 1; }
optionalAudio=$(awk '/^\tPort [0-9]+:/ { audio = 0 } /AudioPort/ { audio = 1 } audio && /connectionOptional/ { n++ } END { print n + 0 }' <<<"$info")
[ "$optionalAudio" -eq 0 ] || { echo "an optional audio port would get a null buffer"; exit 1; }

# One line per audio port: symbol, name, and whether it is a sidechain.
ports=$(awk '/^\tPort [0-9]+:/ { flush(); audio = 0; sidechain = "main" }
             /AudioPort/ { audio = 1 }
             /Symbol:/ { symbol = $2 }
             /Name:/ { name = $0; sub(/^[ \t]*Name:[ \t]*/, "", name) }
             /isSideChain/ { sidechain = "sidechain" }
             function flush() { if (audio) print symbol "|" name "|" sidechain }
             END { flush() }' <<<"$info")
expectedPorts="audio_in_1|Input L|main
audio_in_2|Input R|main
audio_in_3|Sidechain L|sidechain
audio_in_4|Sidechain R|sidechain
audio_out_1|Output L|main
audio_out_2|Output R|main"
[ "$ports" = "$expectedPorts" ] || { printf 'audio ports are\n%s\nexpected\n%s\n' "$ports" "$expectedPorts"; exit 1; }

# The control inputs, in port order, and Style's scale points.
controls=$(awk '/^\tPort [0-9]+:/ { control = 0; input = 0 } /ControlPort/ { control = 1 } /InputPort/ { input = 1 }
                /Symbol:/ && control && input { printf "%s ", $2 }' <<<"$info")
expectedControls="threshold range ratio hysteresis attack hold release lookahead scLowCut scHighCut style externalSc listen autoRelease mix output enabled freeWheeling "
[ "$controls" = "$expectedControls" ] || { printf 'control inputs are\n%s\nexpected\n%s\n' "$controls" "$expectedControls"; exit 1; }
scalePoints=$(awk '/^\tPort [0-9]+:/ { points = 0 } /Scale Points:/ { points = 1; next } points && /=/ { print } points && /^$/ { points = 0 }' <<<"$info" | sed 's/^[[:space:]]*//' | sort | tr '\n' ' ')
[ "$scalePoints" = '0.0 = "Classic" 1.0 = "Smooth" 2.0 = "Ducker" ' ] || { echo "Style scale points are: $scalePoints"; exit 1; }
echo "LV2 bundle OK: $uri"
