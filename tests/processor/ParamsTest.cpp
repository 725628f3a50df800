/*
 * Checks how gate parameters turn values into text and typed text back into values, also under a
 * decimal-comma locale, along with the strake::params text helpers and logRange's mapping.
 * textCases and parseCases hold the expectations. expectTexts and expectParses run them through
 * each parameter's getText and getValueForText, so the normal test and the comma-locale test share
 * the same tables.
 */
#include "gate/GateProcessor.h"
#include "strake/processor/Params.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace
{
juce::RangedAudioParameter& parameter (gate::GateProcessor& processor, const char* id)
{
    auto* p = processor.getParameterTree().getParameter (id);
    // Throwing turns a misspelt id into a reported test failure rather than a reference through
    // null.
    if (p == nullptr)
        throw std::runtime_error (id);
    return *p;
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

struct ParseCase
{
    const char* id;
    const char* text;
    float value;
};

// The string is built through CharPointer_UTF8 so its bytes are read as UTF-8, whatever
// narrow-string encoding the compiler uses.
const juce::String infinity = juce::CharPointer_UTF8 ("\xe2\x88\x9e");

const TextCase textCases[] = {
    { "threshold", -40.0f, "-40.0 dB" },   { "threshold", -0.04f, "0.0 dB" },
    { "threshold", -0.05f, "-0.1 dB" },    { "output", 3.0f, "+3.0 dB" },
    { "output", 0.0f, "0.0 dB" },          { "output", -24.0f, "-24.0 dB" },
    { "range", 40.0f, "40.0 dB" },         { "hysteresis", 0.0f, "0.0 dB" },
    { "attack", 0.01f, "0.01 ms" },        { "attack", 0.5f, "0.50 ms" },
    { "hold", 40.0f, "40.0 ms" },          { "hold", 1000.0f, "1.00 s" },
    { "release", 150.0f, "150 ms" },       { "release", 1500.0f, "1.50 s" },
    { "release", 100.5f, "100 ms" },       { "release", 101.5f, "102 ms" },
    { "lookahead", 2.0f, "2.00 ms" },      { "lookahead", 10.0f, "10.0 ms" },
    { "scHighCut", 20000.0f, "20.0 kHz" }, { "scLowCut", 2000.0f, "2.00 kHz" },
    { "scLowCut", 150.0f, "150 Hz" },      { "scLowCut", 20.0f, "20.0 Hz" },
    { "mix", 100.0f, "100%" },             { "mix", 50.5f, "50%" },
    { "mix", 51.5f, "52%" },               { "ratio", 3.0f, "3 : 1" },
    { "ratio", 2.5f, "2.5 : 1" },          { "ratio", 20.0f, "20 : 1" },
    { "ratio", 2.97f, "3 : 1" },           { "ratio", 10.4f, "10 : 1" },
    { "ratio", 1.1f, "1.1 : 1" },
};

// Units scale the number ("2k" gives 2000, "0.5s" gives 500), spacing is optional and a comma
// reads as a decimal point. Results are clamped to the range: "-200" lands on -80, "inf" on the
// ratio's top of 20, and the unreadable "abc" reads as 0.
const ParseCase parseCases[] = {
    { "release", "1.5 s", 1500.0f },   { "release", "250ms", 250.0f },  { "hold", "0.5s", 500.0f },
    { "attack", " 2 ", 2.0f },         { "scLowCut", "2k", 2000.0f },   { "scHighCut", "1.5 kHz", 1500.0f },
    { "scLowCut", "150 Hz", 150.0f },  { "ratio", "4:1", 4.0f },        { "ratio", "2.5 : 1", 2.5f },
    { "ratio", "inf", 20.0f },         { "threshold", "-12,5 dB", -12.5f },
    { "threshold", "abc", 0.0f },      { "threshold", "-200", -80.0f }, { "output", "+6 dB", 6.0f },
    { "mix", "55 %", 55.0f },          { "lookahead", "5 ms", 5.0f },   { "range", "1e1", 10.0f },
};

void expectTexts (gate::GateProcessor& processor)
{
    for (const auto& c : textCases)
    {
        auto& p = parameter (processor, c.id);
        // The cases hold plain values, and convertTo0to1 turns them into the normalised value that
        // getText takes.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 0), juce::String (c.text)) << c.id << " at " << c.value;
    }
}

void expectParses (gate::GateProcessor& processor)
{
    for (const auto& c : parseCases)
    {
        auto& p = parameter (processor, c.id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1.0e-3f) << c.id << " from " << c.text;
    }
}

// A host may switch its whole process to a locale that writes numbers with a comma.
struct ScopedLocale
{
    // previous is declared before active, so it copies the current locale's name before the
    // switch. The copy is needed because setlocale may overwrite the string it returns on its next
    // call.
    explicit ScopedLocale (const char* name)
        : previous (std::setlocale (LC_ALL, nullptr)), active (std::setlocale (LC_ALL, name) != nullptr) {}
    ~ScopedLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    const std::string previous;
    const bool active;
};
} // namespace

TEST (ParameterTexts, ValuesShowAsTheirFactoryFormats)
{
    gate::GateProcessor processor;
    expectTexts (processor);
}

TEST (ParameterTexts, TextsOutsideTheGateRanges)
{
    using namespace strake::params;
    EXPECT_EQ (signedDecibelText (120.0f), "+120 dB");
    EXPECT_EQ (signedDecibelText (-100.0f), "-100 dB");
    EXPECT_EQ (signedDecibelText (100.5f), "+100.5 dB");
    EXPECT_EQ (unsignedDecibelText (6.0f), "6.0 dB");
    EXPECT_EQ (frequencyText (9.5f), "9.50 Hz");
    EXPECT_EQ (frequencyText (12345.0f), "12.3 kHz");
    EXPECT_EQ (timeText (12.34f), "12.3 ms");
    EXPECT_EQ (ratioText (99.5f), infinity + " : 1");
    EXPECT_EQ (ratioText (50.0f), "50 : 1");
}

TEST (ParameterTexts, TypedTextsParseAndClampToTheRange)
{
    gate::GateProcessor processor;
    expectParses (processor);

    auto& ratio = parameter (processor, "ratio");
    EXPECT_NEAR (ratio.convertFrom0to1 (ratio.getValueForText (infinity)), 20.0f, 1.0e-4f);
}

TEST (ParameterTexts, ADecimalCommaLocaleChangesNoTextAndNoTypedValue)
{
    gate::GateProcessor processor;
    const ScopedLocale german ("de_DE.UTF-8");
    ASSERT_TRUE (german.active) << "de_DE.UTF-8 is missing: scripts/install-packages.sh installs locales-all";
    char printed[16];
    std::snprintf (printed, sizeof (printed), "%.1f", 1.5);
    // Together these assertions stop the test from passing when no comma locale is actually in
    // force.
    ASSERT_STREQ (printed, "1,5"); // the locale really writes a comma

    expectTexts (processor);
    expectParses (processor);
}

TEST (ParameterTexts, ParsersReadNumbersLeniently)
{
    using namespace strake::params;
    EXPECT_FLOAT_EQ (numberFromText ("nothing"), 0.0f);
    EXPECT_FLOAT_EQ (numberFromText ("  -3.5 dB "), -3.5f);
    EXPECT_FLOAT_EQ (timeFromText ("2 S"), 2000.0f);
    // The helper returns a huge ratio for infinity; the ratio parameter then clamps it to 20, as
    // checked above.
    EXPECT_FLOAT_EQ (ratioFromText (infinity + " : 1"), 1000000.0f);
}

TEST (LogRange, MapsGeometricallyAndClamps)
{
    const auto range = strake::params::logRange (20.0f, 20000.0f);
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 20.0f, 1.0e-3f);
    // Halfway maps to the geometric mean, sqrt(20 × 20000) ≈ 632.456.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 632.456f, 1.0e-2f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 20000.0f, 1.0e-1f);
    // 2000 is 100 times the bottom of a 1000-fold range, so it maps to log 100 / log 1000 = 2/3.
    EXPECT_NEAR (range.convertTo0to1 (2000.0f), 2.0f / 3.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (50000.0f), 20000.0f);
}
