#!/usr/bin/env bash
# Checks the LV2 bundle with the LV2 library's own tools: it must be listed under our URI, with a
# latency port and four required audio inputs (main and sidechain pairs, none optional).
set -euo pipefail
export LV2_PATH="$(cd "$1" && pwd)"
uri="https://ferrin.engineering/plugins/pallix-gate"

lv2ls | grep -qx "$uri" || { echo "not listed: $uri"; exit 1; }
info=$(lv2info "$uri")
grep -q "Name: *Pallix Noise Gate" <<<"$info" || { echo "wrong name"; exit 1; }
grep -q "Has latency: *yes" <<<"$info" || { echo "no latency port"; exit 1; }
inputs=$(grep -c "Symbol: *audio_in_" <<<"$info")
[ "$inputs" -eq 4 ] || { echo "expected 4 audio inputs, found $inputs"; exit 1; }
optionalAudio=$(awk '/^\tPort [0-9]+:/ { audio = 0 } /AudioPort/ { audio = 1 } audio && /connectionOptional/ { n++ } END { print n + 0 }' <<<"$info")
[ "$optionalAudio" -eq 0 ] || { echo "an optional audio port would get a null buffer"; exit 1; }
echo "LV2 bundle OK: $uri"
