#!/usr/bin/env bash
# Rebuilds resources/fonts from the free fonts the editor embeds:
# Inter (OFL) and Roboto Condensed (Apache 2.0) from Debian, Geist and Sedgwick Ave (OFL) from npm.
# Debian ships Inter as CFF outlines and Geist's npm package has no ExtraBold cut, so both are
# converted with fontTools; everything else is copied or unwrapped from WOFF.
set -euo pipefail
cd "$(dirname "$0")/.."

apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    fonts-inter fonts-roboto-unhinted python3-fonttools >/dev/null

out="$PWD/resources/fonts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

(cd "$work" && npm pack --silent geist@1.10.0 @fontsource/sedgwick-ave@5.3.0 @fontsource/sedgwick-ave-display@5.3.0 >/dev/null
 for archive in *.tgz; do mkdir "${archive%.tgz}"; tar xzf "$archive" -C "${archive%.tgz}"; done)

geist="$work/geist-1.10.0/package/dist/fonts/geist-sans"
for weight in Regular Medium SemiBold Bold; do cp "$geist/Geist-$weight.ttf" "$out/"; done
for weight in Medium Bold; do cp "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-$weight.ttf" "$out/"; done

/usr/bin/python3 - "$work" "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import table__g_l_y_f
from fontTools.ttLib import newTable

work, out = sys.argv[1], sys.argv[2]

extra_bold = instancer.instantiateVariableFont(
    TTFont(f"{work}/geist-1.10.0/package/dist/fonts/geist-sans/Geist-Variable.ttf"), {"wght": 800})
names = extra_bold["name"]
for record in list(names.names):
    if record.nameID in (2, 17):
        names.setName("ExtraBold", record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID in (4,):
        names.setName("Geist ExtraBold", record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID in (6,):
        names.setName("Geist-ExtraBold", record.nameID, record.platformID, record.platEncID, record.langID)
extra_bold["OS/2"].usWeightClass = 800
extra_bold.save(f"{out}/Geist-ExtraBold.ttf")

def cff_to_truetype(source, target):
    font = TTFont(source)
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in font.getGlyphOrder():
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, 1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["glyf"] = glyf = newTable("glyf")
    glyf.glyphOrder = font.getGlyphOrder()
    glyf.glyphs = glyphs
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                  "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(target)

for weight in ("Regular", "Medium", "SemiBold", "Bold"):
    cff_to_truetype(f"/usr/share/fonts/opentype/inter/Inter-{weight}.otf", f"{out}/Inter-{weight}.ttf")

for package, face in (("sedgwick-ave", "SedgwickAve"), ("sedgwick-ave-display", "SedgwickAveDisplay")):
    font = TTFont(f"{work}/fontsource-{package}-5.3.0/package/files/{package}-latin-400-normal.woff")
    font.flavor = None
    font.save(f"{out}/{face}-Regular.ttf")
PY

cp "$work/geist-1.10.0/package/LICENSE.txt" "$out/LICENSE-Geist.txt"
cp "$work/fontsource-sedgwick-ave-5.3.0/package/LICENSE" "$out/LICENSE-SedgwickAve.txt"
cp "$work/fontsource-sedgwick-ave-display-5.3.0/package/LICENSE" "$out/LICENSE-SedgwickAveDisplay.txt"
cp /usr/share/doc/fonts-inter/copyright "$out/LICENSE-Inter.txt"
cp /usr/share/doc/fonts-roboto-unhinted/copyright "$out/LICENSE-RobotoCondensed.txt"
cp /usr/share/common-licenses/Apache-2.0 "$out/LICENSE-Apache-2.0.txt"
