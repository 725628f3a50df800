/*
 * Shows a modal one-line text prompt in a JUCE AlertWindow, scaled to match the component it opens
 * over, and checks the typed text before reporting it. showOver adds the window to the owner's
 * top-level component, centres it with a scale transform and enters modal state. The modal
 * callback goes to finished, which either keeps the window open with a refusal message or calls
 * onFinished and then onAccept. The window is held in a unique_ptr, so it lives exactly as long as
 * the prompt.
 */
#include "strake/editor/TextPrompt.h"

#include <cmath>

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
    // A unit step along the owner's x axis is mapped into the top-level component's space; its
    // length is the scale, e.g. an owner drawn under a 1.5 transform gives points 1.5 apart.
    auto* top = owner.getTopLevelComponent();
    // The owner's interface scale, so the prompt opens at the size of the editor around it.
    scale = top->getLocalPoint (&owner, juce::Point<float> (1.0f, 0.0f)).getDistanceFrom (top->getLocalPoint (&owner, juce::Point<float>()));
    // The negated test also catches NaN from a degenerate transform, which fails every comparison.
    if (! (scale > 0.0f))
        scale = 1.0f;
    top->addAndMakeVisible (*window);
    // centre needs the parent, so the window is added first.
    centre();

    auto& editor = getEditor();
    editor.selectAll();
    editor.grabKeyboardFocus();
    enterModalState();
}

void TextPrompt::centre()
{
    auto* parent = window->getParentComponent();
    if (parent == nullptr)
        return;
    const auto middle = parent->getLocalBounds().getCentre().toFloat();
    // The whole placement lives in the transform: e.g. width 400, scale 1.5, parent centre x 500
    // gives an x offset of 500 - 300 = 200, rounded to whole pixels.
    window->setTopLeftPosition (0, 0);
    window->setTransform (juce::AffineTransform::scale (scale).translated (std::round (middle.x - 0.5f * scale * (float) window->getWidth()),
                                                                            std::round (middle.y - 0.5f * scale * (float) window->getHeight())));
}

void TextPrompt::enterModalState()
{
    juce::Component::SafePointer<juce::AlertWindow> alive (window.get());
    // The final false stops JUCE from deleting the window on dismissal, because the unique_ptr
    // owns it.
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
    // Result 1 is the confirm button and 0 is Cancel, as set up in the constructor; a blank
    // confirmed text counts as not accepted.
    const auto accepted = result == 1 && text.isNotEmpty();

    if (accepted && check != nullptr)
    {
        // A dismissal ends the modal state, so a refused text re-enters it and returns before
        // onFinished, keeping the prompt running.
        if (const auto reason = check (text); reason.isNotEmpty())
        {
            refusal = reason;
            window->setMessage (reason);
            centre();
            getEditor().grabKeyboardFocus();
            enterModalState();
            return;
        }
    }

    // onFinished always runs before onAccept, and both run inside this callback.
    if (onFinished != nullptr)
        onFinished();
    if (accepted && onAccept != nullptr)
        onAccept (text);
}
} // namespace strake
