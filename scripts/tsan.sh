#!/usr/bin/env bash
# Runs the tests that cross threads, built with ThreadSanitizer in build-tsan: the host's thread
# saving and restoring state while the message thread switches A/B and loads presets, or while
# the editor resizes and a chip toggles, and a reader draining the screen queues while the audio
# thread fills them. Any race report fails.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
cmake --preset tsan
flock /tmp/pallix-build.lock ninja -C build-tsan -j2 pallix_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    build-tsan/tests/pallix_tests --gtest_filter='StateThreads.*:Compare.*:PluginStateBlob.*:ScreenFeed.*'
