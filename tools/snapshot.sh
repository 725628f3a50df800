#!/usr/bin/env bash
# Renders the gate's editor to PNGs with no host and no screen:
#   tools/snapshot.sh [OUT_DIR] [WIDTHxHEIGHT] [--lit] [--kit] [--header]
# writes OUT_DIR/gate-1x.png, gate-2x.png, gate-1.25x.png, gate-1.75x.png and gate-WIDTHxHEIGHT.png
# (default out/snapshots, 1230x930).
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-out/snapshots}"
shift || true
export CCACHE_BASEDIR="$PWD"
[ -f build/build.ninja ] || cmake --preset release
flock /tmp/pallix-heavy.lock cmake --build build -j2 --target pallix_snapshot
xvfb-run -a build/tools/pallix_snapshot "$out" "$@"
