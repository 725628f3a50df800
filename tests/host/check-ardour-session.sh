#!/usr/bin/env bash
# Ardour itself, headless: a session gets the gate by URI with control values, reports the
# lookahead's latency, and after saving and loading again holds the same values and latency;
# its bypass goes through the enabled port, the plug-in still active and its latency kept.
# Given the folder of a session saved before, by any version, Ardour loads a copy of it instead,
# and the settings that session holds must come through.
# Arguments: the folder that holds the bundle, the Lua script, Ardour's Lua session tool, the
# saved-state printer (pallix_saved_state), and optionally the saved session's folder.
set -euo pipefail
home=$(mktemp -d /tmp/pallix-ardour-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export LV2_PATH="$(cd "$1" && pwd)" PALLIX_SESSION="$home/session"

if [ $# -ge 5 ]; then
    cp -r "$5" "$PALLIX_SESSION"
    export PALLIX_SAVED_SESSION="$5"
    # The saved session's settings; its latency is reported once, after loading.
    settings=("threshold -20" "style 2" "lookahead 5" "range 20")
    latencies="240 "
else
    settings=("threshold -20" "style 2" "lookahead 5" "range 40")
    latencies="240 240 "
fi

out=$("$3" "$2" 2>&1) || true
grep -q "^DONE$" <<<"$out" || { printf 'Ardour did not get through:\n%s\n' "$out"; exit 1; }

# 5 ms of lookahead at 48 kHz.
reported=$(grep "^LATENCY " <<<"$out" | awk '{ print $2 }' | tr '\n' ' ')
[ "$reported" = "$latencies" ] || { echo "latency reported: $reported (expected $latencies)"; exit 1; }

# What the plug-in holds once the loaded session has run, from the state Ardour saved again.
state=$(ls -d "$PALLIX_SESSION"/plugins/*/state*/ | sort -V | tail -1)state.ttl
held=$("$4" "$state") || { echo "no readable state in $state"; exit 1; }
for setting in "${settings[@]}"; do
    read -r id want <<<"$setting"
    value=$(sed -n "s/.*<PARAM id=\"$id\" value=\"\([^\"]*\)\".*/\1/p" <<<"$held")
    awk -v v="$value" -v w="$want" 'BEGIN { exit !(v != "" && (v - w) ^ 2 < 1e-6) }' \
        || { printf 'the plug-in holds %s=%s (expected %s)\n' "$id" "$value" "$want"; exit 1; }
done

# Ardour's own controls. Restoring a plug-in's state, Ardour sets none of them: a session saved
# before the plug-in had control ports shows their defaults until the plug-in's editor writes the
# settings to them, so only a session saved with them is checked here.
if [ -z "${PALLIX_SAVED_SESSION:-}" ]; then
    for expected in "Threshold -20" "Style 2" "Lookahead 5" "Range 40"; do
        grep -q "^VALUE $expected\(\.0*\)\?$" <<<"$out" || { printf 'not restored: %s\n%s\n' "$expected" "$(grep '^VALUE' <<<"$out")"; exit 1; }
    done
fi

grep -q "^BYPASSED enabled=0\(\.0*\)\? active=true latency=240$" <<<"$out" || { printf 'bypass: %s\n' "$(grep '^BYPASSED' <<<"$out")"; exit 1; }
