#pragma once

#include "strake/editor/HoverControl.h"
#include "strake/editor/OutsideClickWatcher.h"
#include "strake/processor/StrakeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace strake
{
// The drop-down panel under the header's preset name: the factory and user presets in
// sections, filtered as the user types, loaded by a click or Return, starred as favourites,
// with five keys below. Everything it shows comes from the preset manager; it keeps only
// view state and is rebuilt each time it opens.
class PresetBrowser : public juce::Component,
                      private juce::ChangeListener,
                      private juce::ListBoxModel
{
public:
    // The search field; it also steers the list, so typing never leaves it.
    class SearchBox : public juce::TextEditor
    {
    public:
        SearchBox();

        std::function<void (int)> onMoveSelection;
        std::function<void()> onEnter, onEscape;

        bool keyPressed (const juce::KeyPress&) override;
    };

    // One of the five buttons under the list.
    class Key : public Hoverable<juce::Component>
    {
    public:
        Key (const juce::String& label, const juce::String& help);

        std::function<void()> onClick;
        const juce::String label;

        bool isActive() const noexcept { return active; }
        void setActive (bool shouldBeActive);

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        bool active = true;
    };

    enum KeyIndex { defaultKey, initKey, revertKey, saveKey, moreKey };

    // The "More..." menu's item ids.
    enum Action { toggleFavourite = 1, renamePreset, deletePreset, useAsDefault, resetDefault, showFolder };

    PresetBrowser (StrakeProcessor& processor, juce::Component& anchor);
    ~PresetBrowser() override;

    std::function<void()> onClose, onSaveRequested;
    std::function<void (int)> onRenameRequested;
    // Opens a folder in the system's file browser.
    std::function<void (const juce::File&)> openFolder;

    void refresh();
    void moveSelection (int delta);
    // Enables "Revert" while the settings differ from the loaded preset.
    void showModified (bool modified);

    void showActionsMenu();
    juce::PopupMenu buildActionsMenu (int entryIndex) const;
    void performAction (int action, int entryIndex);

    SearchBox& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getList() noexcept { return list; }
    Key& getKey (KeyIndex index) noexcept { return keys[(size_t) index]; }
    const std::vector<BrowserRow>& getRows() const noexcept { return rows; }
    int getHighlightedEntry() const noexcept { return highlightedEntry; }
    int getHoverEntry() const noexcept { return hoverEntry; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleOutsideClick (juce::Component* clicked);
    void closeThen (const std::function<void()>& next);
    int rowOfEntry (int entryIndex) const;
    juce::String sectionOfRow (int row) const;
    bool keepClickedRowInPlace();
    void setHoverEntry (int entryIndex);
    void paintHeaderRow (juce::Graphics&, const BrowserRow&, int width, int height);
    void paintPresetRow (juce::Graphics&, const BrowserRow&, int width, int height);

    PresetManager& presets;
    juce::Component& anchor;
    SearchBox searchBox;
    juce::ListBox list;
    std::array<Key, 5> keys;
    std::vector<BrowserRow> rows;
    int highlightedEntry = -1;
    // The row the highlight was last moved to: a favourite is listed twice, and stepping on
    // from its second listing must not jump back to the first.
    int highlightedRow = -1;
    int hoverEntry = -1;
    // The listing last clicked and how far below the list's top it was, until the list is rebuilt.
    struct ClickedRow
    {
        int entryIndex = -1;
        juce::String section;
        int offsetOnScreen = 0;
    };
    ClickedRow clickedRow;
    bool menuOpen = false;
    // Closes the panel on a click elsewhere in its window.
    OutsideClickWatcher outsideClicks { [this] (juce::Component* clicked) { handleOutsideClick (clicked); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

// Shows a folder in the system's file browser without going through a shell.
void showFolderInFileBrowser (const juce::File& folder);
} // namespace strake
