#pragma once

#include "gate/analysis/KeyFilterBank.h"
#include "gate/analysis/SettingsSuggestion.h"

#include <cstdint>
#include <utility>

namespace pallix
{
// The gate's own key filters, peak window and detector, run sample by sample with a suggestion
// over the audio as it is read: the share of samples the gate would hold open (for Ducker:
// ducking).
class OpenShare
{
public:
    OpenShare (double sampleRate, int numChannels, const GateChoice& choice, const SuggestedSettings& suggestion);

    // The key filters it runs: a reading that filters other paths too can filter these with them.
    static std::pair<float, float> keyCutoffs (const GateChoice& choice, const SuggestedSettings& suggestion);

    // The next samples of the audio (one or two channels).
    void process (const float* const* channels, int numSamples) noexcept;

    // The next `numSamples` key peaks, which `filtered` has just made on `path` through keyCutoffs().
    void process (const KeyFilterBank& filtered, std::size_t path, int numSamples) noexcept;

    double share() const { return total > 0 ? (double) open / (double) total : 0.0; }

private:
    static constexpr std::int64_t never = std::int64_t (1) << 60;

    int numChannels;
    KeyFilterBank keyFilters;
    gate::PeakWindow window;
    gate::GainComputer detector;
    float threshold, closeLine, openLevel, holdLevel;
    bool wasHolding = false; // the window at the close line at the last sample
    std::int64_t open = 0, total = 0;
    // The last samples whose key peak stood at the threshold, at the close line, or was NaN.
    std::int64_t lastOpening = -never, lastHolding = -never, lastNaN = -never;
};
} // namespace pallix
