#!/usr/bin/env bash
# Refines the description JUCE's LV2 helper writes into the bundle. In dsp.ttl, for hosts' routing
# and parameter dialogs:
# - audio ports named after their bus and channel ("Input L" … "Output R"), the sidechain pair
#   marked lv2:isSideChain and its group declared the side chain of the main input; port symbols
#   and indices stay as JUCE wrote them, so saved sessions still connect;
# - scale points at plain values: JUCE writes them normalised, but hosts send the plain value and
#   the wrapper normalises it against the range again, so "Ducker" (1 of 0…2) would land on "Smooth".
#   Discrete parameters have linear ranges, so plain = minimum + normalised × (maximum − minimum).
# And it makes the three files pass the LV2 schemas (lv2_validate), saying what they said before:
# - lv2:portProperty belongs to ports, so parameters lose theirs (Ardour and jalv never read it on a
#   parameter; JUCE's own LV2 hosting does, and there such a parameter now shows as a plain number);
# - the plug-in, which carries doap:maintainer and doap:release, is declared the doap:Project
#   those imply;
# - in ui.ttl, ui:noUserResize (a feature) leaves the extension data and opts:interface (extension
#   data) the optional features;
# - the state key that factory presets in manifest.ttl store the program number under is defined.
# Usage: refine-lv2-ttl.sh BUNDLE_DIR (run after each link, when JUCE has written fresh files).
set -euo pipefail
ttl="$1/dsp.ttl"

scratch=$(mktemp -d "$1/.refine.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Rewritten in place, so the file keeps its permissions.
replace() {
    cat "$scratch/refined" >"$1"
}

# Drops the given objects from the given predicate's list (one object a line, as JUCE writes them)
# and closes the list again with the right punctuation.
[ ! -f "$1/ui.ttl" ] || awk -v drop="lv2:extensionData ui:noUserResize|lv2:optionalFeature opts:interface" '
BEGIN { n = split(drop, pairs, "|"); for (i = 1; i <= n; ++i) dropped[pairs[i]] = 1 }
/^\t[a-z0-9]+:[A-Za-z]+$/ { predicate = substr($0, 2); print; next }
/^\t\t[^ \t]+ [,;.]$/ && predicate != "" {
    object = $1; end = $2
    if (!((predicate " " object) in dropped)) kept[++count] = object
    if (end != ",") {
        for (i = 1; i <= count; ++i) print "\t\t" kept[i] (i < count ? " ," : " " end)
        count = 0; predicate = ""
    }
    next
}
{ print }
' "$1/ui.ttl" >"$scratch/refined" && replace "$1/ui.ttl"

manifest="$1/manifest.ttl"
program=$(sed -n 's/.*state:state \[ <\([^>]*\)>.*/\1/p' "$manifest" | sort -u)
if [ -n "$program" ] && ! grep -q "^<$program>$" "$manifest"; then
    printf '\n@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n<%s>\n\ta rdf:Property ;\n\trdfs:label "program" ;\n\trdfs:comment "The index of the factory preset to load." ;\n\trdfs:range xsd:int .\n' \
        "$program" >>"$manifest"
fi

# A second run on the same file would scale the scale points twice.
if grep -q "lv2:isSideChain" "$ttl"; then
    exit 0
fi

awk '
BEGIN {
    FS = "[ \t]+"
    names["audio_in_1"] = "Input L";      names["audio_in_2"] = "Input R"
    names["audio_in_3"] = "Sidechain L";  names["audio_in_4"] = "Sidechain R"
    names["audio_out_1"] = "Output L";    names["audio_out_2"] = "Output R"
    sidechain["audio_in_3"] = 1;          sidechain["audio_in_4"] = 1
}
# Subjects (parameters, groups, the plug-in) start in the first column.
/^[^\t@]/ { subject = $1; parameter = 0 }
/^\ta lv2:Parameter ;$/ { parameter = 1 }
parameter && /^\tlv2:portProperty / { next }
/^\ta lv2:(Instrument)?Plugin ;$/ { sub(/ ;$/, " , doap:Project ;") }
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
' "$ttl" >"$scratch/refined"
replace "$ttl"
