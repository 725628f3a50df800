/*
 * Builds the Turtle text of an LV2 bundle's description from a product's table and a processor
 * made only to be queried, and writes it into the bundle folder. writeBundle makes the processor,
 * then manifestTurtle, pluginTurtle, presetsTurtle and, with an editor, uiTurtle each render one
 * file, and the manifest points at the others through rdfs:seeAlso. Port indices come from
 * PortLayout, and the group, editor and preset URIs come from the same helpers in every file, so
 * references between the files agree.
 */
#include "strake/lv2/Lv2Turtle.h"

#include "strake/lv2/Lv2PortLayout.h"
#include "strake/processor/StrakeProcessor.h"

#include <cmath>
#include <memory>

namespace strake::lv2
{
namespace
{
// Every file starts with the same prefix block, so each one parses on its own; a prefix a file
// never uses does no harm in Turtle.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                             "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A decimal literal (never an integer or a double), so every value reads as the same type.
juce::String decimal (double value)
{
    // Six fixed decimals, then trailing zeros dropped: 0.5 gives "0.500000" and then "0.5"; 20
    // gives "20.000000", then "20.", which the next step completes as "20.0".
    auto text = juce::String (value, 6, false).trimCharactersAtEnd ("0");
    if (text.endsWithChar ('.'))
        text << "0";
    // A negative zero, or a negative value smaller than the sixth decimal, ends as "-0.0" and is
    // written as plain "0.0".
    return text == "-0.0" ? "0.0" : text;
}

juce::String quoted (const juce::String& text)
{
    // Backslashes are doubled first; escaping them after the quotes would double the backslashes
    // just added in front of those quotes.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

juce::String iri (const juce::String& text) { return "<" + text + ">"; }

// A file name as a relative IRI: spaces and other reserved characters percent-encoded.
juce::String relativeIri (const juce::String& fileName) { return iri (juce::URL::addEscapeChars (fileName, false)); }

// The bus index is zero-based but the name is one-based: input bus 0 becomes
// "<uri>:input_group_1". Group declarations and the ports that join them both use this function,
// so the two always match.
juce::String groupUri (const Product& product, bool isInput, int bus)
{
    // As the 1.0.12 bundle named them.
    return juce::String (product.uri) + ":" + (isInput ? "input_group_" : "output_group_") + juce::String (bus + 1);
}

// LV2's unit for the symbol a parameter's texts end in; null where LV2 has none (a ratio).
const char* unitOf (ParameterTexts texts)
{
    // Only these four symbols have an LV2 unit; any other symbol returns null, and the port gets
    // no units:unit line.
    const juce::String symbol (unitSymbol (texts));
    for (const auto& [shown, unit] : { std::pair { "dB", "units:db" }, { "ms", "units:ms" }, { "Hz", "units:hz" }, { "%", "units:pc" } })
        if (symbol == shown)
            return unit;
    return nullptr;
}

juce::String controlPort (const ParameterRow& row, uint32_t index)
{
    juce::String port;
    // Every line is indented two tabs and ends in " ;" because pluginTurtle places this fragment
    // inside a port's brackets; Turtle accepts the last " ;" before the closing bracket.
    port << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol " << quoted (row.id) << " ;\n"
         << "\t\tlv2:name " << quoted (row.name) << " ;\n"
         << "\t\tlv2:default " << decimal (row.defaultValue) << " ;\n"
         << "\t\tlv2:minimum " << decimal (row.min) << " ;\n"
         << "\t\tlv2:maximum " << decimal (row.max) << " ;\n";
    if (const auto* unit = unitOf (row.texts))
        port << "\t\tunits:unit " << unit << " ;\n";

    juce::StringArray properties;
    // A choice is an integer enumeration whose value is the choice's index, so each choice also
    // gets a labelled scale point below.
    if (row.isChoice())
        properties.addArray ({ "lv2:integer", "lv2:enumeration" });
    if (row.isToggle())
        properties.add ("lv2:toggled");
    if (row.scale == ParameterScale::logarithmic)
        properties.add ("pprops:logarithmic");
    if (! row.automatable)
        properties.add ("pprops:notAutomatic");
    if (! properties.isEmpty())
        port << "\t\tlv2:portProperty " << properties.joinIntoString (" , ") << " ;\n";

    if (row.isChoice())
    {
        juce::StringArray points;
        // Choice c gets value decimal (c): with three choices, the points read 0.0, 1.0 and 2.0,
        // in the order of row.choices.
        for (int c = 0; c < row.numChoices(); ++c)
            points.add ("[\n\t\t\trdfs:label " + quoted (row.choices[(size_t) c]) + " ;\n\t\t\trdf:value "
                        + decimal (c) + " ;\n\t\t]");
        port << "\t\tlv2:scalePoint " << points.joinIntoString (" , ") << " ;\n";
    }
    return port;
}

// The host's enable and free-wheeling switches: toggled 0/1 integers that the host may leave
// unconnected and that stay off the editor; only the default differs between the two.
juce::String switchPort (const char* symbol, const char* name, const char* designation, bool on, uint32_t index)
{
    juce::String port;
    port << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol " << quoted (symbol) << " ;\n"
         << "\t\tlv2:name " << quoted (name) << " ;\n"
         << "\t\tlv2:designation " << designation << " ;\n"
         << "\t\tlv2:default " << (on ? "1" : "0") << " ;\n"
         << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
         << "\t\tlv2:portProperty lv2:toggled , lv2:integer , lv2:connectionOptional , pprops:notOnGUI ;\n";
    return port;
}

juce::String audioPort (const Product& product, const AudioPort& port, uint32_t index, bool isSidechain)
{
    juce::String text;
    text << "\t\ta " << (port.isInput ? "lv2:InputPort" : "lv2:OutputPort") << " , lv2:AudioPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
         << "\t\tlv2:name " << quoted (port.name) << " ;\n"
         << "\t\tpg:group " << iri (groupUri (product, port.isInput, port.bus)) << " ;\n";
    // Only left and right channels get a designation; any other channel type joins its group
    // without one.
    if (port.type == juce::AudioChannelSet::left)
        text << "\t\tlv2:designation pg:left ;\n";
    else if (port.type == juce::AudioChannelSet::right)
        text << "\t\tlv2:designation pg:right ;\n";
    if (isSidechain)
        text << "\t\tlv2:portProperty lv2:isSideChain ;\n";
    return text;
}

juce::String slug (const juce::String& name)
{
    juce::String result;
    // Lowercased, with each run of other characters collapsed into one hyphen and a trailing
    // hyphen trimmed: "Tight Kick (Short)" gives "tight-kick-short". A leading hyphen stays,
    // because an empty result does not end in '-'.
    for (auto c : name.toLowerCase())
        result << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c)
                                                                 : (result.endsWithChar ('-') ? "" : "-"));
    return result.trimCharactersAtEnd ("-");
}

// Version "1.0.12": LV2 knows a minor and a micro version, as the 1.0.12 bundle wrote them.
juce::StringArray versionParts (const Product& product)
{
    // "2.3.4" splits into "2", "3" and "4"; pluginTurtle reads the last two as the minor and micro
    // versions.
    return juce::StringArray::fromTokens (product.version, ".", "");
}

// The product's factory hands over a raw pointer that is owned from here on; it may be null, which
// writeBundle checks.
std::unique_ptr<StrakeProcessor> makeProcessor (const Product& product)
{
    return std::unique_ptr<StrakeProcessor> (product.createProcessor());
}
} // namespace

juce::String uiUri (const Product& product) { return juce::String (product.uri) + ":UI"; }

// The manifest and presets.ttl both name a preset through this, so a preset's entries in the two
// files share one URI.
juce::String presetUri (const Product& product, const juce::String& presetName)
{
    return juce::String (product.uri) + ":preset-" + slug (presetName);
}

juce::String manifestTurtle (const Product& product, const StrakeProcessor& processor, const BundleFiles& files)
{
    juce::String ttl (prefixes);
    ttl << iri (product.uri) << "\n\ta lv2:Plugin ;\n\tlv2:binary " << relativeIri (files.binary)
        << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";
    // The editor is declared only when the bundle has one; the same binary serves both the plug-in
    // and the editor.
    if (files.withUi)
        ttl << iri (uiUri (product)) << "\n\ta ui:X11UI ;\n\tlv2:binary " << relativeIri (files.binary)
            << " ;\n\trdfs:seeAlso <ui.ttl> .\n\n";
    // Listing each factory preset in the manifest lets a host find it through presets.ttl without
    // reading dsp.ttl.
    for (const auto& preset : processor.getFactoryPresets())
        ttl << iri (presetUri (product, preset.name)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << iri (product.uri)
            << " ;\n\trdfs:label " << quoted (preset.name) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    return ttl;
}

juce::String pluginTurtle (const Product& product, const StrakeProcessor& processor, const BundleFiles& files)
{
    const PortLayout layout (processor, product.numParameters);
    const auto version = versionParts (product);

    juce::String ttl (prefixes);
    // Groups are declared for every input bus and then every output bus before the plug-in refers
    // to them.
    for (const auto isInput : { true, false })
        for (int bus = 0; bus < processor.getBusCount (isInput); ++bus)
        {
            const auto* b = processor.getBus (isInput, bus);
            // The bus's default layout decides whether it is a stereo group, not the layout it
            // currently has.
            ttl << iri (groupUri (product, isInput, bus)) << "\n\ta " << (isInput ? "pg:InputGroup" : "pg:OutputGroup")
                << (b->getDefaultLayout() == juce::AudioChannelSet::stereo() ? " , pg:StereoGroup" : "") << " ;\n";
            // Every input bus after the first is declared a sidechain of the main input group.
            if (isInput && bus > 0)
                ttl << "\tpg:sideChainOf " << iri (groupUri (product, true, 0)) << " ;\n";
            ttl << "\tlv2:name " << quoted (b->getName()) << " ;\n\tlv2:symbol "
                << quoted ((isInput ? "input_group_" : "output_group_") + juce::String (bus + 1)) << " .\n\n";
        }

    ttl << iri (product.uri) << "\n"
        << "\ta lv2:Plugin , lv2:GatePlugin , doap:Project ;\n"
        << "\tdoap:name " << quoted (product.name) << " ;\n"
        << "\tdoap:shortdesc " << quoted (product.description) << " ;\n"
        << "\tlv2:minorVersion " << version[version.size() - 2].getIntValue() << " ;\n"
        << "\tlv2:microVersion " << version[version.size() - 1].getIntValue() << " ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name " << quoted (product.maintainer) << " ;\n"
        << "\t\tfoaf:homepage " << iri (product.homepage) << " ;\n"
        << "\t\tfoaf:mbox " << iri (juce::String ("mailto:") + product.maintainerEmail) << " ;\n\t] ;\n"
        << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << quoted (product.version) << " ;\n\t] ;\n"
        // Nothing is required: a host that offers none of these still gets a working plug-in.
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
        << "\topts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n";
    if (files.withUi)
        ttl << "\tui:ui " << iri (uiUri (product)) << " ;\n";
    ttl << "\tpg:mainInput " << iri (groupUri (product, true, 0)) << " ;\n"
        << "\tpg:mainOutput " << iri (groupUri (product, false, 0)) << " ;\n";

    // Port order follows PortLayout: audio ports at their positions in layout.audio, then one
    // control per parameter row, the two switches and the latency report.
    juce::StringArray ports;
    for (size_t i = 0; i < layout.audio.size(); ++i)
        ports.add (audioPort (product, layout.audio[i], (uint32_t) i, layout.audio[i].isInput && layout.audio[i].bus > 0));
    for (size_t p = 0; p < product.numParameters; ++p)
        ports.add (controlPort (product.parameters[p], layout.control (p)));
    ports.add (switchPort ("enabled", "Enabled", "lv2:enabled", true, layout.enabled));
    ports.add (switchPort ("freeWheeling", "Free Wheeling", "lv2:freeWheeling", false, layout.freeWheeling));

    // The only output control port: latency in whole frames, from 0 up to the processor's largest
    // latency, marked as the port hosts read latency from.
    juce::String latency;
    latency << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << (int) layout.latency << " ;\n"
            << "\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n"
            << "\t\tlv2:designation lv2:latency ;\n"
            << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum " << processor.largestLatency (192000.0) << " ;\n"
            << "\t\tunits:unit units:frame ;\n"
            << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprops:notOnGUI ;\n";
    ports.add (latency);

    // The first fragment opens after "lv2:port [" and each later one after "] , [", so every port
    // becomes its own blank node; the final "] ." ends the plug-in's statement.
    ttl << "\tlv2:port [\n" << ports.joinIntoString ("\t] , [\n") << "\t] .\n";
    return ttl;
}

juce::String presetsTurtle (const Product& product, const StrakeProcessor& processor)
{
    juce::String ttl (prefixes);
    for (const auto& preset : processor.getFactoryPresets())
    {
        juce::StringArray values;
        for (size_t p = 0; p < product.numParameters; ++p)
        {
            const auto& row = product.parameters[p];
            auto value = (double) row.defaultValue;
            // A row the preset does not name keeps its default; if a preset names an ID twice, the
            // later value wins, since the loop does not stop at the first match.
            for (const auto& [id, v] : preset.values)
                if (id == row.id)
                    value = v;
            // Values are keyed by port symbol, which is the row's ID, so they line up with the
            // control ports in dsp.ttl.
            values.add ("[\n\t\tlv2:symbol " + quoted (row.id) + " ;\n\t\tpset:value " + decimal (value) + " ;\n\t]");
        }
        ttl << iri (presetUri (product, preset.name)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << iri (product.uri)
            << " ;\n\trdfs:label " << quoted (preset.name) << " ;\n"
            << "\tlv2:port " << values.joinIntoString (" , ") << " .\n\n";
    }
    return ttl;
}

juce::String uiTurtle (const Product& product)
{
    juce::String ttl (prefixes);
    // The editor requires a parent window, an idle callback and instance access, and only uses
    // resizing and touch when the host offers them.
    ttl << iri (uiUri (product)) << "\n\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    return ttl;
}

bool writeBundle (const Product& product, const juce::File& bundle, const BundleFiles& files)
{
    const auto processor = makeProcessor (product);
    if (processor == nullptr)
        return false;

    // The && chain stops at the first file that fails, so the files after it are not rewritten and
    // the result is false.
    auto ok = bundle.getChildFile ("manifest.ttl").replaceWithText (manifestTurtle (product, *processor, files))
              && bundle.getChildFile ("dsp.ttl").replaceWithText (pluginTurtle (product, *processor, files))
              && bundle.getChildFile ("presets.ttl").replaceWithText (presetsTurtle (product, *processor));
    // Without an editor, a ui.ttl left by an earlier run is removed; whether that deletion
    // succeeds does not change the result.
    if (files.withUi)
        ok = ok && bundle.getChildFile ("ui.ttl").replaceWithText (uiTurtle (product));
    else
        bundle.getChildFile ("ui.ttl").deleteFile();
    return ok;
}
} // namespace strake::lv2
