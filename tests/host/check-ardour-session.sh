#!/usr/bin/env bash
# Ardour itself, headless: a session gets the gate by URI with control values, reports the
# lookahead's latency, and after saving and loading again holds the same values and latency;
# its bypass goes through the enabled port, the plug-in still active and its latency kept.
# Arguments: the folder that holds the bundle, the Lua script, Ardour's Lua session tool.
set -euo pipefail
home=$(mktemp -d /tmp/pallix-ardour-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export LV2_PATH="$(cd "$1" && pwd)" PALLIX_SESSION="$home/session"

out=$("$3" "$2" 2>&1) || true
grep -q "^DONE$" <<<"$out" || { printf 'Ardour did not get through:\n%s\n' "$out"; exit 1; }

# 5 ms of lookahead at 48 kHz, before and after loading.
latencies=$(grep "^LATENCY " <<<"$out" | awk '{ print $2 }' | tr '\n' ' ')
[ "$latencies" = "240 240 " ] || { echo "latency reported: $latencies (expected 240 twice)"; exit 1; }

for expected in "Threshold -20" "Style 2" "Lookahead 5" "Range 40"; do
    grep -q "^VALUE $expected\(\.0*\)\?$" <<<"$out" || { printf 'not restored: %s\n%s\n' "$expected" "$(grep '^VALUE' <<<"$out")"; exit 1; }
done

grep -q "^BYPASSED enabled=0\(\.0*\)\? active=true latency=240$" <<<"$out" || { printf 'bypass: %s\n' "$(grep '^BYPASSED' <<<"$out")"; exit 1; }
