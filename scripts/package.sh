#!/usr/bin/env bash
# Makes the packages a user installs in one step, from Release builds, into build/packages/:
#   pallix-gate_<version>_amd64.deb          the VST3, LV2, Standalone and renderer, checked by lintian
#   Pallix-Gate-<version>-windows-x64.zip    the Windows VST3 from the MinGW-w64 build
# The version is the one in CMakeLists.txt. "deb" or "windows" as the argument makes only that one.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in all | deb | windows) ;; *) echo "usage: $0 [deb|windows]" >&2; exit 2 ;; esac

scripts/install-packages.sh
version=$(sed -n 's/^project(PallixGate VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
out=build/packages
mkdir -p "$out"
# Dates in the packages are the last commit's, so the same commit gives the same files.
# The build fills the manual pages and the AppStream entry in with this date too.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

make_deb() {
    export CCACHE_BASEDIR="$PWD"
    cmake --preset release
    cmake --build --preset install

    # Every component, as the build's install rules place them under /usr.
    local stage=build/deb-root
    rm -rf "$stage"
    DESTDIR="$PWD/$stage" cmake --install build --prefix /usr
    install -d "$stage/DEBIAN"
    # Symbols are for debugging the build tree; hosts and users need none of them.
    find "$stage/usr" -type f \( -name '*.so' -o -perm -u+x \) -exec \
        strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
    find "$stage/usr/lib" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
    find "$stage/usr/lib" -name '*.so' -exec chmod 644 {} +

    printf 'pallix-gate (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
        "$version" "$version" "Ferrin Engineering <plugins@ferrin.engineering>" \
        "$(date -u -R -d "@$SOURCE_DATE_EPOCH")" | gzip -9n > "$stage/usr/share/doc/pallix-gate/changelog.gz"

    # dpkg-shlibdeps reads the package's name from a control file of its own.
    local shlibs
    shlibs=$(mktemp -d)
    mkdir "$shlibs/debian"
    printf 'Source: pallix-gate\n\nPackage: pallix-gate\nArchitecture: amd64\n' > "$shlibs/debian/control"
    local binaries=()
    while IFS= read -r -d '' f; do binaries+=("-e$PWD/$f"); done < <(find "$stage/usr" -type f \( -name '*.so' -o -perm -u+x \) -print0)
    local depends
    depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')
    rm -rf "$shlibs"

    cat > "$stage/DEBIAN/control" <<EOF
Package: pallix-gate
Version: $version
Architecture: amd64
Maintainer: Ferrin Engineering <plugins@ferrin.engineering>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Suggests: pipewire, wireplumber
Section: sound
Priority: optional
Homepage: https://ferrin.engineering
Description: noise gate with a keyed ducker mode (VST3, LV2 and standalone)
 Pallix Gate attenuates audio while a key signal stays below a threshold. Three
 styles share one detector: Classic (a hard gate), Smooth (a downward expander)
 and Ducker (attenuates while the key is loud), with hysteresis, hold, auto
 release, lookahead, sidechain filters, listen, mix and output gain.
 .
 This package installs the VST3 and LV2 plug-ins where hosts look for them,
 the standalone application (pallix-gate) with a menu entry, and pallix, which
 renders whole audio files and folders through the same processor and, with
 PipeWire, gates a microphone live as the virtual source "Pallix Gate Mic".
EOF
    (cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
    chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

    local deb="$out/pallix-gate_${version}_amd64.deb"
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb"
    # Errors fail the build. It reports no warnings today; one that cannot be fixed goes in
    # usr/share/lintian/overrides/pallix-gate, with a comment beside it saying why.
    lintian --fail-on error --display-info "$deb"
    echo "Debian package: $deb"
}

make_zip() {
    scripts/build-windows.sh

    local name="Pallix-Gate-$version-windows-x64"
    local stage=build/zip-root
    rm -rf "$stage"
    mkdir -p "$stage/$name"
    # The bundle layout Windows hosts expect: "Pallix Gate.vst3/Contents/x86_64-win/Pallix Gate.vst3".
    cp -R "build-windows/gate/PallixGate_artefacts/Release/VST3/Pallix Gate.vst3" "$stage/$name/"
    x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name/Pallix Gate.vst3/Contents/x86_64-win/Pallix Gate.vst3"

    # Windows text files: CRLF line ends, so Notepad shows them as written.
    sed "s/@VERSION@/$version/g; s/$/\r/" packaging/windows/README.txt > "$stage/$name/README.txt"
    {
        cat packaging/copyright
        # The Windows module carries these libraries, built from Debian's own sources.
        for package in libpng16-16 libjpeg62-turbo libz-mingw-w64; do
            printf '\n\n==== %s, compiled into the Windows module (its Debian copyright file) ====\n\n' "$package"
            cat "/usr/share/doc/$package/copyright"
        done
    } | sed 's/$/\r/' > "$stage/$name/LICENSE.txt"

    local zip="$PWD/$out/$name.zip"
    rm -f "$zip"
    find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    (cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -X -q "$zip" -@)
    echo "Windows zip: $out/$name.zip"
}

[ "$what" = windows ] || make_deb
[ "$what" = deb ] || make_zip
