#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace strake
{
// How a parameter's values read as text, and so which unit they carry.
enum class ParameterTexts
{
    signedDecibels,
    decibelAmount,
    time, // milliseconds
    frequency, // hertz
    percent,
    ratio,
    choice,
    toggle
};

// How the control's travel maps onto the values.
enum class ParameterScale
{
    linear,
    logarithmic, // value = min·(max/min)^p
    power // value = min + (max − min)·p^(1/skew)
};

// Everything the family knows about one parameter, in the units its texts show: the host
// layout, the DSP's per-block snapshot, the command line and the plug-in formats' port
// descriptions are all derived from a product's table of these.
struct ParameterRow
{
    const char* id;
    const char* name;
    ParameterTexts texts;
    float min = 0.0f, max = 1.0f, defaultValue = 0.0f;
    ParameterScale scale = ParameterScale::linear;
    float skew = 1.0f; // for ParameterScale::power
    float interval = 0.0f;
    bool automatable = true;
    // For ParameterTexts::choice, in index order; unused entries stay null.
    std::array<const char*, 4> choices {};

    constexpr bool isChoice() const noexcept { return texts == ParameterTexts::choice; }
    constexpr bool isToggle() const noexcept { return texts == ParameterTexts::toggle; }

    constexpr int numChoices() const noexcept
    {
        int count = 0;
        while (count < (int) choices.size() && choices[(size_t) count] != nullptr)
            ++count;
        return count;
    }
};

// A row with a choice list spans its indices; a toggle spans 0 … 1.
constexpr ParameterRow choiceRow (const char* id, const char* name, std::array<const char*, 4> choices,
                                    int defaultIndex)
{
    ParameterRow row { id, name, ParameterTexts::choice };
    row.choices = choices;
    row.max = (float) (row.numChoices() - 1);
    row.defaultValue = (float) defaultIndex;
    return row;
}

constexpr ParameterRow toggleRow (const char* id, const char* name, bool on, bool automatable = true)
{
    ParameterRow row { id, name, ParameterTexts::toggle };
    row.defaultValue = on ? 1.0f : 0.0f;
    row.automatable = automatable;
    return row;
}

// The unit a row's texts end in, as a short symbol ("" for none).
constexpr const char* unitSymbol (ParameterTexts texts) noexcept
{
    switch (texts)
    {
        case ParameterTexts::signedDecibels:
        case ParameterTexts::decibelAmount:
            return "dB";
        case ParameterTexts::time:
            return "ms";
        case ParameterTexts::frequency:
            return "Hz";
        case ParameterTexts::percent:
            return "%";
        case ParameterTexts::ratio:
        case ParameterTexts::choice:
        case ParameterTexts::toggle:
            break;
    }
    return "";
}

// The position of an ID in a table; the table's size when it is not there, which a constant
// expression turns into a compile error wherever the index is used.
template <size_t N>
constexpr size_t indexOf (const std::array<ParameterRow, N>& table, std::string_view id) noexcept
{
    for (size_t i = 0; i < N; ++i)
        if (std::string_view (table[i].id) == id)
            return i;
    return N;
}
} // namespace strake
