#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace strake
{
// The editor's footer: the help of whatever the pointer is over, at the left, and right-aligned
// items (the effect chips) at the right.
class FooterBar : public juce::Component
{
public:
    static constexpr const char* defaultHint = "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset";
    static constexpr const char* shortHint = "Shift = fine, double-click = type, Ctrl-click = reset";

    explicit FooterBar (juce::Component& watchedContent);
    ~FooterBar() override;

    // The first item added stands rightmost; an item keeps its slot while hidden.
    void addItem (juce::Component& item, int width);

    const juce::String& getCurrentHelp() const noexcept { return currentHelp; }

    // A line the host wants seen (a lost input): shown instead of the hint while the pointer
    // is over nothing with help of its own. Empty: none.
    void setNotice (const juce::String& text);

    // Where the help text goes; an empty box means no text fits.
    juce::Rectangle<int> getTextBox() const;

    // What the footer draws in its text box: the text, its font, and whether it wraps onto two lines.
    struct TextPlan
    {
        juce::String text;
        juce::Font font;
        bool wraps = false;
    };
    TextPlan planText (int boxWidth) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component& watched;
    std::vector<std::pair<juce::Component*, int>> items;
    juce::String currentHelp, notice;
};
} // namespace strake
