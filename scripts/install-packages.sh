#!/usr/bin/env bash
# Installs what building and testing need on Debian 12. Safe to run again.
# With the argument "windows", installs what the Windows cross build and its Wine test need instead.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev
    # pallix live, and its tests against a private PipeWire session
    libpipewire-0.3-dev pipewire pipewire-bin wireplumber dbus
    # lv2_validate (lilv-utils) reads the bundle's Turtle through sordi; jalv under pw-jack runs
    # the LV2 in the PipeWire tests
    lv2-dev lilv-utils sordi jalv pipewire-jack
    libgtest-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth xdotool imagemagick x11-utils
    # a decimal-comma locale (de_DE.UTF-8) for the locale test
    locales-all
    # the open-source gates that build/bench/pallix_peer_bench runs beside ours
    lsp-plugins-lv2 calf-plugins zam-plugins ardour-lv2-plugins
    # bench/callgrind-fixed-cost.sh
    valgrind bc
    # scripts/package.sh and scripts/test-package.sh: the .deb checked the way Debian checks, the zip
    dpkg-dev lintian man-db zip unzip appstream
    # tools/analyze-corpus.py, which the analyze tests and sweep run
    espeak-ng sox python3-numpy
    # only to rebuild resources/ (resources/fetch-fonts.sh, resources/draw-logo.py)
    fonts-inter fonts-roboto-unhinted python3-fonttools python3-pil
)
if [ "${1:-}" = windows ]; then
    packages=(
        build-essential cmake ninja-build ccache dpkg-dev
        juce-modules-source googletest
        g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 libz-mingw-w64-dev
        wine64 xvfb xauth xdotool imagemagick x11-utils
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Other builds on the machine may be installing at the same time.
apt=($sudo apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
