#pragma once

#include "gate/GateProcessor.h"
#include "gate/editor/GateScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The gate's history screen with live-looking history, for checking it by eye: drum-like hits
// go through a prepared processor and the screen scrolls over them; the pointer hovers 1.5 s back.
class ScreenSheet : public juce::Component
{
public:
    explicit ScreenSheet (gate::Style style);

private:
    gate::GateProcessor processor;
    gate::GateScreen screen { processor };
};
