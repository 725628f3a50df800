#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 and its Wine load test with MinGW-w64, into build-windows/.
# The Windows builds of libpng, libjpeg-turbo and GoogleTest are made once, from Debian's own
# sources, and cached in ~/.cache/pallix-windows. Builds run under nice so they yield to others.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="$HOME/.cache/pallix-windows"
deps="$cache/deps"
# Bump when the way the libraries are built changes, so the cache is made again.
recipe=1

scripts/install-packages.sh windows

build() { nice -n 15 cmake --build "$@" -j2; }

configure_library() {
    local source=$1 binary=$2
    shift 2
    cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" -DWINDOWS_DEPS_PREFIX="$deps" "$@"
}

# apt-get source with a private configuration: the system's own Debian entries as deb-src,
# so the system's apt setup is left as it is.
fetch_sources() {
    local apt="$cache/apt"
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    : > "$apt/sources.list"
    [ -f /etc/apt/sources.list ] && sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
    done
    local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
                   -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
    apt-get "${options[@]}" update
    local release package
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for package in libpng1.6 libjpeg-turbo; do
        # The newest first; the security archive may lack the sources of an update, then the
        # release's own version.
        (cd "$1" && { apt-get "${options[@]}" source "$package" || apt-get "${options[@]}" source "$package/$release"; })
    done
}

build_libraries() {
    local work="$cache/work"
    rm -rf "$work" "$deps"
    mkdir -p "$work"
    fetch_sources "$work"

    local png jpeg
    png=$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
    jpeg=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)

    configure_library "$png" "$work/png-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_ROOT=/usr/x86_64-w64-mingw32
    build "$work/png-build" --target install

    configure_library "$jpeg" "$work/jpeg-build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    build "$work/jpeg-build" --target install
    # JUCE includes libjpeg with its internals.
    cp "$jpeg/jpegint.h" "$deps/include/"
    # JUCE includes libjpeg inside a namespace of its own, where the global `boolean` of
    # <windows.h> does not count: libjpeg must declare its own there.
    sed -i '/#ifndef __RPCNDR_H__/,/#endif/{/#ifndef __RPCNDR_H__/d;/#endif/d}' "$deps/include/jconfig.h"

    configure_library /usr/src/googletest "$work/gtest-build" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
    build "$work/gtest-build" --target install

    rm -rf "$work"
}

stamp="$deps/.built-$recipe-$(x86_64-w64-mingw32-g++-posix -dumpversion)"
[ -f "$stamp" ] || { build_libraries && touch "$stamp"; }

export CCACHE_BASEDIR="$root"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DWINDOWS_DEPS_PREFIX="$deps" -DJUCE_DIR="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")"
build build-windows
