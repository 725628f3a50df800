#pragma once

#include <juce_core/juce_core.h>

namespace pallix
{
// An output written under a hidden temporary name beside its target and renamed over it only
// when complete, so no reader ever sees a partial file. Deleted unless committed.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& target);
    ~PendingOutput();

    const juce::File& getTemporaryFile() const noexcept { return temporary; }
    // Replaces the target in one rename; the temporary file must be closed.
    bool commit();

private:
    juce::File target, temporary;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (PendingOutput)
};
} // namespace pallix
