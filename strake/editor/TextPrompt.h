#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace strake
{
// A small modal window asking for one line of text (a preset name). It runs asynchronously:
// when it ends it calls onFinished, and the owner deletes it later, never from inside the call.
class TextPrompt
{
public:
    // Why a typed (trimmed, non-blank) text cannot be taken; empty when it can.
    using Check = std::function<juce::String (const juce::String& text)>;

    TextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText);

    // Receives the trimmed text when the user confirms a non-blank one.
    std::function<void (const juce::String&)> onAccept;
    // Optional: a refused text keeps the prompt open with the reason as its message.
    Check check;
    // Called once when the prompt is done; the owner then deletes it asynchronously.
    std::function<void()> onFinished;

    // Centres the window on the top-level component of `owner`, selects the text and waits modally.
    void showOver (juce::Component& owner);

    juce::AlertWindow& getWindow() noexcept { return *window; }
    juce::TextEditor& getEditor() noexcept { return *window->getTextEditor ("text"); }
    // The reason shown for the last refused text; empty while none was refused.
    const juce::String& getRefusal() const noexcept { return refusal; }

    // The interface scale it opened at.
    float getScale() const noexcept { return scale; }

private:
    void centre();
    void enterModalState();
    void finished (int result);

    std::unique_ptr<juce::AlertWindow> window;
    juce::String refusal;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextPrompt)
};
} // namespace strake
