#!/usr/bin/env bash
# Refines the dsp.ttl that JUCE's LV2 helper writes into the bundle, for hosts' routing and
# parameter dialogs:
# - audio ports named after their bus and channel ("Input L" … "Output R"), the sidechain pair
#   marked lv2:isSideChain and its group declared the side chain of the main input; port symbols
#   and indices stay as JUCE wrote them, so saved sessions still connect;
# - scale points at plain values: JUCE writes them normalised, but hosts send the plain value and
#   the wrapper normalises it against the range again, so "Ducker" (1 of 0…2) would land on "Smooth".
#   Discrete parameters have linear ranges, so plain = minimum + normalised × (maximum − minimum).
# Usage: refine-lv2-ttl.sh BUNDLE_DIR (run after each link, when JUCE has written a fresh dsp.ttl).
set -euo pipefail
ttl="$1/dsp.ttl"

# A second run on the same file would scale the scale points twice.
if grep -q "lv2:isSideChain" "$ttl"; then
    exit 0
fi

refined=$(mktemp "$ttl.XXXXXX")
trap 'rm -f "$refined"' EXIT

awk '
BEGIN {
    FS = "[ \t]+"
    names["audio_in_1"] = "Input L";      names["audio_in_2"] = "Input R"
    names["audio_in_3"] = "Sidechain L";  names["audio_in_4"] = "Sidechain R"
    names["audio_out_1"] = "Output L";    names["audio_out_2"] = "Output R"
    sidechain["audio_in_3"] = 1;          sidechain["audio_in_4"] = 1
}
# Subjects (parameters, groups, the plug-in) start in the first column.
/^[^\t@]/ { subject = $1 }
$2 == "lv2:minimum" { minimum = $3 + 0 }
$2 == "lv2:maximum" { maximum = $3 + 0 }
$2 == "rdf:value" {
    sub(/rdf:value [^ ;]+/, sprintf("rdf:value %.9g", minimum + ($3 + 0) * (maximum - minimum)))
}
$2 == "lv2:symbol" { symbol = $3; gsub(/"/, "", symbol) }
$2 == "lv2:name" && (symbol in names) {
    print "\t\tlv2:name \"" names[symbol] "\" ;"
    if (symbol in sidechain)
        print "\t\tlv2:portProperty lv2:isSideChain ;"
    ++renamed
    next
}
/^\ta pg:(Input|Output)Group ;$/ {
    sub(/Group ;$/, "Group , pg:StereoGroup ;")
    print
    if (subject == "plug:input_group_2") {
        print "\tpg:sideChainOf plug:input_group_1 ;"
        ++sidechainGroups
    }
    next
}
{ print }
END {
    # A JUCE that lays the ports out differently must fail the build, not ship wrong names.
    if (renamed != 6 || sidechainGroups != 1) {
        printf "refine-lv2-ttl: expected 6 audio ports and a sidechain group, found %d and %d\n", renamed, sidechainGroups > "/dev/stderr"
        exit 1
    }
}
' "$ttl" >"$refined"

# Rewritten in place, so the file keeps its permissions.
cat "$refined" >"$ttl"
