#include "strake/editor/TextPrompt.h"

namespace strake
{
TextPrompt::TextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText)
    : window (std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon))
{
    window->addTextEditor ("text", initialText);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

void TextPrompt::showOver (juce::Component& owner)
{
    auto* top = owner.getTopLevelComponent();
    top->addAndMakeVisible (*window);
    window->setCentrePosition (top->getLocalBounds().getCentre());

    auto& editor = getEditor();
    editor.selectAll();
    editor.grabKeyboardFocus();
    enterModalState();
}

void TextPrompt::enterModalState()
{
    juce::Component::SafePointer<juce::AlertWindow> alive (window.get());
    window->enterModalState (true, juce::ModalCallbackFunction::create ([this, alive] (int result) {
                                 // The window dies only with this prompt, so a live window means a live prompt.
                                 if (alive != nullptr)
                                     finished (result);
                             }),
                             false);
}

void TextPrompt::finished (int result)
{
    const auto text = getEditor().getText().trim();
    const auto accepted = result == 1 && text.isNotEmpty();

    if (accepted && check != nullptr)
    {
        if (const auto reason = check (text); reason.isNotEmpty())
        {
            refusal = reason;
            window->setMessage (reason);
            if (auto* parent = window->getParentComponent())
                window->setCentrePosition (parent->getLocalBounds().getCentre());
            getEditor().grabKeyboardFocus();
            enterModalState();
            return;
        }
    }

    if (onFinished != nullptr)
        onFinished();
    if (accepted && onAccept != nullptr)
        onAccept (text);
}
} // namespace strake
