#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan in build-fuzz, then runs
# each on its committed seed corpus with its dictionary (fuzz/<name>.dict, else the XML one)
# for a bounded time. Any crash fails the script. The time per target is the first argument, else FUZZ_SECONDS, else 60 seconds:
# scripts/fuzz.sh 3600 is a long run in one command.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-60}}"
export CCACHE_BASEDIR="$PWD"
cmake --preset fuzz
flock /tmp/pallix-build.lock ninja -C build-fuzz -j2 state_blob_fuzzer preset_file_fuzzer audio_file_reader_fuzzer

# Leaks are left to the unit tests: the targets keep one processor alive on purpose. Shorter
# allocation stacks and a smaller quarantine keep ASan's share of each input small.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:malloc_context_size=8:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1"

for target in state_blob_fuzzer preset_file_fuzzer audio_file_reader_fuzzer; do
    seeds="fuzz/corpus/${target%_fuzzer}"
    dict="fuzz/${target%_fuzzer}.dict"
    [[ -f "$dict" ]] || dict=fuzz/xml.dict
    work="$(mktemp -d)"
    echo "== $target: ${seconds}s on $(ls "$seeds" | wc -l) seeds"
    # New inputs go to a scratch folder, so the committed seeds stay as they are. The final
    # statistics give the executions and their rate.
    "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -dict="$dict" -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$target-" "$work" "$seeds"
    rm -rf "$work"
done
echo "fuzzing: no crash"
