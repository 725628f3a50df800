#pragma once

#include "strake/editor/StrakeEditor.h"

namespace gate
{
class GateProcessor;

// Pallix Gate's editor: the shared shell in the Umbra skin at 820 x 620.
class GateEditor : public strake::StrakeEditor
{
public:
    explicit GateEditor (GateProcessor& gateProcessor);

    void layoutBody (juce::Rectangle<int> area) override;

private:
    void adjustChips();
};
} // namespace gate
