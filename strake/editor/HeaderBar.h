#pragma once

#include "strake/editor/HoverControl.h"
#include "strake/editor/IconButton.h"
#include "strake/editor/Palette.h"
#include "strake/editor/PresetBrowser.h"
#include "strake/editor/TextPrompt.h"
#include "strake/editor/ToggleChip.h"
#include "strake/processor/StrakeProcessor.h"

#include <functional>
#include <memory>

namespace strake
{
// The strip across the top of every editor: the brand, the loaded preset's name with its
// edited mark, preset stepping and saving, undo and redo, the A/B chips and the settings.
// It keeps no state beyond its children; everything it shows is read from the processor.
class HeaderBar : public juce::Component,
                  private juce::ChangeListener,
                  private juce::Timer
{
public:
    // The clickable preset name; a "*" follows it while the settings differ from the preset.
    class PresetField : public Hoverable<juce::Component>
    {
    public:
        PresetField();

        std::function<void()> onClick;
        juce::String name;
        bool edited = false;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // The name as drawn: shortened with "..." until it fits `available` pixels of `font`.
        static juce::String fitName (const juce::String& name, const juce::Font& font, float available);
    };

    HeaderBar (StrakeProcessor& processor, const juce::String& productId);
    ~HeaderBar() override;

    std::function<void (float)> onInterfaceScale;
    std::function<void (Skin)> onSkin;
    // Adds the product's own items to the settings menu, before "Load Default preset".
    std::function<void (juce::PopupMenu&)> extraSettingsItems;
    // Adds the product's commands after every other item, so the menu's own keep their places.
    std::function<void (juce::PopupMenu&)> closingSettingsItems;

    void refresh();
    void showPresetBrowser (const juce::String& initialQuery);
    void showSettingsMenu();
    juce::PopupMenu buildSettingsMenu();
    void showSaveDialog();
    void showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText,
                         std::function<void (const juce::String&)> callback);

    PresetField& getPresetField() noexcept { return presetField; }
    IconButton& getPreviousButton() noexcept { return previousButton; }
    IconButton& getNextButton() noexcept { return nextButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getUndoButton() noexcept { return undoButton; }
    IconButton& getRedoButton() noexcept { return redoButton; }
    ToggleChip& getChipA() noexcept { return chipA; }
    ToggleChip& getChipB() noexcept { return chipB; }
    IconButton& getCopyButton() noexcept { return copyButton; }
    IconButton& getSettingsButton() noexcept { return settingsButton; }
    PresetBrowser* getBrowser() noexcept { return browser.get(); }
    TextPrompt* getPrompt() noexcept { return prompt.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void closeBrowser();
    void placeBrowser();
    juce::Rectangle<int> centreGroup() const;
    int brandWidthLimit() const;
    juce::Rectangle<int> brandArea() const;
    void paintUmbra (juce::Graphics&);
    void paintInstrument (juce::Graphics&);
    void paintStudio (juce::Graphics&);

    StrakeProcessor& processor;
    PresetManager& presets;
    juce::UndoManager& undoManager;
    ABCompare& abCompare;
    const juce::String productId;

    PresetField presetField;
    IconButton previousButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip chipA, chipB;
    IconButton copyButton, settingsButton;

    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<TextPrompt> prompt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace strake
