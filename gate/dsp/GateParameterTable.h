#pragma once

#include "strake/processor/ParameterRow.h"

namespace gate
{
// The gate's parameter IDs: the vocabulary of automation, state, presets and the editor.
namespace ids
{
inline constexpr const char* threshold = "threshold";
inline constexpr const char* range = "range";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* hysteresis = "hysteresis";
inline constexpr const char* attack = "attack";
inline constexpr const char* hold = "hold";
inline constexpr const char* release = "release";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* scLowCut = "scLowCut";
inline constexpr const char* scHighCut = "scHighCut";
inline constexpr const char* style = "style";
inline constexpr const char* externalSc = "externalSc";
inline constexpr const char* listen = "listen";
inline constexpr const char* autoRelease = "autoRelease";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
} // namespace ids

enum class Style
{
    classic = 0,
    smooth = 1,
    ducker = 2
};

namespace detail
{
using strake::ParameterScale;
using strake::ParameterRow;
using strake::ParameterTexts;

constexpr ParameterRow number (const char* id, const char* name, ParameterTexts texts, float min, float max,
                                float defaultValue, ParameterScale scale = ParameterScale::linear)
{
    ParameterRow row { id, name, texts, min, max, defaultValue, scale };
    return row;
}

// The middle of the lookahead's travel is 2.5 ms (10·p²), where most settings live; it is not
// offered for automation, since every move changes the latency.
constexpr ParameterRow lookahead()
{
    auto row = number (ids::lookahead, "Lookahead", ParameterTexts::time, 0.0f, 10.0f, 2.0f, ParameterScale::power);
    row.skew = 0.5f;
    row.automatable = false;
    return row;
}
} // namespace detail

// The sixteen gate parameters, in the order the host sees them: one row each is all a
// parameter needs to reach the host, the DSP's snapshot, the command line and every format.
inline constexpr std::array<strake::ParameterRow, 16> parameterTable {
    detail::number (ids::threshold, "Threshold", strake::ParameterTexts::signedDecibels, -80.0f, 0.0f, -40.0f),
    detail::number (ids::range, "Range", strake::ParameterTexts::decibelAmount, 0.0f, 80.0f, 40.0f),
    detail::number (ids::ratio, "Ratio", strake::ParameterTexts::ratio, 1.1f, 20.0f, 3.0f,
                    strake::ParameterScale::logarithmic),
    detail::number (ids::hysteresis, "Hysteresis", strake::ParameterTexts::decibelAmount, 0.0f, 20.0f, 4.0f),
    detail::number (ids::attack, "Attack", strake::ParameterTexts::time, 0.01f, 100.0f, 0.5f,
                    strake::ParameterScale::logarithmic),
    detail::number (ids::hold, "Hold", strake::ParameterTexts::time, 0.1f, 1000.0f, 40.0f,
                    strake::ParameterScale::logarithmic),
    detail::number (ids::release, "Release", strake::ParameterTexts::time, 5.0f, 3000.0f, 150.0f,
                    strake::ParameterScale::logarithmic),
    detail::lookahead(),
    detail::number (ids::scLowCut, "SC Low Cut", strake::ParameterTexts::frequency, 20.0f, 2000.0f, 20.0f,
                    strake::ParameterScale::logarithmic),
    detail::number (ids::scHighCut, "SC High Cut", strake::ParameterTexts::frequency, 60.0f, 20000.0f, 20000.0f,
                    strake::ParameterScale::logarithmic),
    strake::choiceRow (ids::style, "Style", { "Classic", "Smooth", "Ducker" }, 0),
    strake::toggleRow (ids::externalSc, "External Sidechain", false),
    strake::toggleRow (ids::listen, "SC Listen", false),
    strake::toggleRow (ids::autoRelease, "Auto Release", false, false),
    detail::number (ids::mix, "Mix", strake::ParameterTexts::percent, 0.0f, 100.0f, 100.0f),
    detail::number (ids::output, "Output", strake::ParameterTexts::signedDecibels, -24.0f, 24.0f, 0.0f),
};

constexpr size_t parameterIndex (std::string_view id) noexcept { return strake::indexOf (parameterTable, id); }
constexpr const strake::ParameterRow& parameterRow (std::string_view id) noexcept
{
    return parameterTable[parameterIndex (id)];
}

constexpr float defaultOf (std::string_view id) noexcept { return parameterRow (id).defaultValue; }

// Every parameter's plain value (a choice's index, a switch's 0 or 1), in table order: what one
// block of the DSP runs with.
using ParameterValues = std::array<float, parameterTable.size()>;
} // namespace gate
