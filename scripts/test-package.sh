#!/usr/bin/env bash
# Checks the packages scripts/package.sh made as a user would meet them. The .deb is unpacked
# into a scratch root (dpkg -x): the host-level test loads its VST3 and LV2 from there, its
# renderer gates a small generated file, and its manual page opens with man -l and names every
# command and exit code "pallix help" lists and every option the commands' --help pages list.
# With the Windows zip present (or with the argument "windows", which requires it), its VST3 is
# unpacked and loaded under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(PallixGate VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/packages/pallix-gate_${version}_amd64.deb
zip=build/packages/Pallix-Gate-$version-windows-x64.zip
[ -f "$deb" ] || { echo "$deb is missing: run scripts/package.sh first" >&2; exit 1; }

scratch=$(mktemp -d /tmp/pallix-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg -x "$deb" "$root"
fail() { echo "package test: $*" >&2; exit 1; }

# Nothing here may touch the real user's folders.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"

for path in "usr/lib/vst3/Pallix Gate.vst3/Contents/Resources/moduleinfo.json" "usr/lib/lv2/Pallix Gate.lv2" usr/bin/pallix usr/bin/pallix-gate \
    usr/share/applications/engineering.ferrin.PallixGate.desktop usr/share/metainfo/engineering.ferrin.PallixGate.metainfo.xml \
    usr/share/icons/hicolor/128x128/apps/pallix-gate.png \
    usr/share/man/man1/pallix.1.gz usr/share/doc/pallix-gate/copyright usr/lib/systemd/user/pallix-live.service \
    usr/share/doc/pallix-gate/examples/live.conf usr/share/doc/pallix-gate/examples/pallix-gate-mic.conf \
    usr/share/applications/engineering.ferrin.PallixGateMic.desktop \
    usr/share/metainfo/engineering.ferrin.PallixGateMic.metainfo.xml usr/share/icons/hicolor/scalable/apps/pallix-gate-mic.svg; do
    [ -e "$root/$path" ] || fail "the package lacks /$path"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no dependencies computed from the binaries"

# The software-centre entry: valid as AppStream, for the desktop entry it names, at the package's version.
# Infos may remain (the validator does not know ".engineering" as a top-level domain); no warnings.
metainfo="$root/usr/share/metainfo/engineering.ferrin.PallixGate.metainfo.xml"
appstreamcli validate-tree --no-net "$root" | tee "$scratch/appstream.log"
! grep -q '^ *[EW]: ' "$scratch/appstream.log" || fail "appstreamcli reports errors or warnings"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] || fail "the AppStream entry launches $launchable, which the package lacks"
[ "$launchable" = "$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo").desktop" ] || fail "the AppStream ID and the desktop entry differ"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" || fail "the AppStream entry lacks release $version"

# The plug-ins, loaded from where the package put them.
cmake --build build -j2 --target pallix_host_tests
PALLIX_VST3_BUNDLE="$root/usr/lib/vst3/Pallix Gate.vst3" PALLIX_LV2_FOLDER="$root/usr/lib/lv2" \
    xvfb-run -a -s "-screen 0 1920x1200x24" build/tests/host/pallix_host_tests
tests/host/check-lv2-bundle.sh "$root/usr/lib/lv2"

# The renderer on a second of 48 kHz stereo: a tone burst over a noise floor at -46 dBFS.
python3 - "$scratch/in.wav" <<'EOF'
import math, random, struct, sys, wave
random.seed(1)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = bytearray()
    for i in range(48000):
        level = 0.5 if 12000 <= i < 24000 else 0.0
        for c in range(2):
            x = level * math.sin(2 * math.pi * 440 * i / 48000) + 0.005 * (random.random() * 2 - 1)
            frames += struct.pack("<h", int(x * 32767))
    w.writeframes(bytes(frames))
EOF
"$root/usr/bin/pallix" render "$scratch/in.wav" -o "$scratch/out.wav" --preset Init --set threshold=-30
python3 - "$scratch/in.wav" "$scratch/out.wav" <<'EOF'
import struct, sys, wave
def read(path):
    with wave.open(path) as w:
        return w.getparams(), struct.unpack("<%dh" % (w.getnframes() * w.getnchannels()), w.readframes(w.getnframes()))
(pin, xin), (pout, xout) = read(sys.argv[1]), read(sys.argv[2])
assert (pin.nchannels, pin.sampwidth, pin.framerate, pin.nframes) == (pout.nchannels, pout.sampwidth, pout.framerate, pout.nframes), (pin, pout)
peak = lambda xs: max(abs(v) for v in xs)
burst, floor = slice(2 * 15000, 2 * 20000), slice(2 * 44000, 2 * 48000)
assert peak(xout[burst]) > 0.9 * peak(xin[burst]), "the burst should pass"
assert peak(xout[floor]) < 0.1 * peak(xin[floor]), "the floor should be gated"
print("pallix render: same format and length, burst passed, floor gated")
EOF

# The live unit runs the packaged pallix with the user's config file, and the example config is
# one live accepts: it gets as far as looking for PipeWire, which this scratch runtime folder lacks.
unit="$root/usr/lib/systemd/user/pallix-live.service"
grep -qx 'ExecStart=/usr/bin/pallix live --config %E/pallix/live.conf' "$unit" || fail "the unit does not start pallix live with the config file"
grep -qx 'WantedBy=default.target' "$unit" || fail "the unit cannot be enabled for login"
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
code=0
XDG_RUNTIME_DIR="$scratch/run" "$root/usr/bin/pallix" live --config "$root/usr/share/doc/pallix-gate/examples/live.conf" \
    >"$scratch/live.out" 2>&1 || code=$?
[ "$code" -eq 4 ] || fail "pallix live with the example config: exit $code, not 4 (no PipeWire): $(cat "$scratch/live.out")"
echo "pallix-live.service and its example config: in place and accepted"

# The manual page opens, without formatting warnings, and covers what the help lists.
page=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$root/usr/share/man/man1/pallix.1.gz" 2>"$scratch/man.err" | col -b)
[ ! -s "$scratch/man.err" ] || fail "man reports: $(cat "$scratch/man.err")"
help=$("$root/usr/bin/pallix" help)
commands=$(sed -n 's/^  pallix \([a-z]*\).*/\1/p' <<<"$help")
for command in $commands; do
    grep -q "^ *$command\b" <<<"$page" || fail "the manual page lacks the command $command"
done
pages=$(for command in $commands; do "$root/usr/bin/pallix" "$command" --help; done)
for option in $(grep -o -- '\(^\|[ ,]\)--\?[a-z][a-z-]*' <<<"$help"$'\n'"$pages" | tr -d ' ,' | sort -u); do
    grep -q -- "$option\b" <<<"$page" || fail "the manual page lacks the option $option"
done
for code in $(sed -n '/^Exit codes:/,$p' <<<"$help" | grep -o '\b[0-9]\+ '); do
    grep -q "^ *$code\b" <<<"$page" || fail "the manual page lacks the exit code $code"
done
echo "man -l pallix.1: every command, option and exit code of the help is there"

if [ "${1:-}" = windows ] || [ -f "$zip" ]; then
    [ -f "$zip" ] || fail "$zip is missing: run scripts/package.sh windows first"
    unzip -q "$zip" -d "$scratch/windows"
    bundle="$scratch/windows/Pallix-Gate-$version-windows-x64/Pallix Gate.vst3"
    for path in "$bundle/Contents/x86_64-win/Pallix Gate.vst3" "$bundle/Contents/Resources/moduleinfo.json" \
        "$(dirname "$bundle")/README.txt" "$(dirname "$bundle")/LICENSE.txt"; do
        [ -f "$path" ] || fail "the zip lacks ${path#"$scratch/windows/"}"
    done
    # JUCE 7.0.5 hosts on Windows open the module file inside the bundle; Wine's Z: is the Unix root.
    cmake --build build-windows -j2 --target pallix_wine_tests
    PALLIX_VST3_BUNDLE="Z:$bundle/Contents/x86_64-win/Pallix Gate.vst3" scripts/test-windows.sh
fi
echo "package test: passed"
