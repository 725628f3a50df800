#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace strake
{
// How often the parameters that report to it have changed, whoever changed them and however (a
// host's automation, a preset, a plain setValue): a block that finds the count where it left it
// knows that none moved without reading each one, and in a session of many instances each
// parameter is a cache line of its own.
class ParameterChangeCount
{
public:
    void countChange() noexcept { changes.fetch_add (1, std::memory_order_release); }
    std::uint32_t get() const noexcept { return changes.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> changes { 0 };
};

// A parameter that counts each new value in the count it reports to, once it has one.
class ReportsChanges
{
public:
    virtual ~ReportsChanges() = default;
    void reportChangesTo (ParameterChangeCount* count) noexcept { reportTo.store (count, std::memory_order_release); }

protected:
    // After the new value is stored: a reader that sees the new count sees the value too.
    void countChange() noexcept
    {
        if (auto* count = reportTo.load (std::memory_order_acquire))
            count->countChange();
    }

private:
    std::atomic<ParameterChangeCount*> reportTo { nullptr };
};

template <typename Parameter, typename Value>
class ChangeCounted : public Parameter, public ReportsChanges
{
public:
    using Parameter::Parameter;

protected:
    void valueChanged (Value) override { countChange(); }
};

using ChangeCountedFloat = ChangeCounted<juce::AudioParameterFloat, float>;
using ChangeCountedBool = ChangeCounted<juce::AudioParameterBool, bool>;
using ChangeCountedChoice = ChangeCounted<juce::AudioParameterChoice, int>;
} // namespace strake
