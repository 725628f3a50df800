#!/usr/bin/env bash
# Instructions per processBlock call in the common state (pallix_bench's Steady case: Delta,
# Match, listen, bypass and declick at rest, mix 100 %, output 0 dB, no editor), counted by
# callgrind in 64- and 512-sample blocks and fitted to a fixed cost per call plus a cost per
# frame. Another case of pallix_bench (Defaults: the screen still fed) can be named instead.
# Usage: bench/callgrind-fixed-cost.sh [path/to/pallix_bench] [case]
set -euo pipefail
bench=${1:-build/bench/pallix_bench}
case=${2:-Steady}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A perCall
for block in 64 512; do
    out="$work/callgrind.$block"
    valgrind --tool=callgrind --callgrind-out-file="$out" \
        --toggle-collect='strake::StrakeProcessor::processBlock(*' \
        "$bench" --benchmark_filter="^$case/$block\$" --benchmark_min_time=0.1 >/dev/null 2>&1
    # The collected total, and how often processBlock was entered. Names are compressed in the
    # file: "cfn=(7) name" the first time, "cfn=(7)" after.
    read -r total calls < <(python3 - "$out" <<'PY'
import re, sys
names, total, calls, wanted = {}, 0, 0, False
for line in open (sys.argv[1]):
    named = re.match (r"c?fn=\((\d+)\)(?: (.*))?", line)
    if named and named.group (2):
        names[named.group (1)] = named.group (2)
    if line.startswith ("cfn="):
        wanted = names.get (named.group (1), "").startswith ("strake::StrakeProcessor::processBlock(")
    elif line.startswith ("calls=") and wanted:
        calls += int (line[6:].split()[0])
        wanted = False
    elif line.startswith ("summary:"):
        total = int (line.split()[1])
print (total, calls)
PY
)
    perCall[$block]=$(echo "scale=1; $total / $calls" | bc)
    echo "$case/$block: $calls calls, ${perCall[$block]} instructions per call"
done

perFrame=$(echo "scale=2; (${perCall[512]} - ${perCall[64]}) / (512 - 64)" | bc)
fixed=$(echo "scale=0; (${perCall[64]} - 64 * $perFrame) / 1" | bc)
echo "fixed: $fixed instructions per call; per frame: $perFrame"
