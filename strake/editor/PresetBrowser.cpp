/*
 * Implements the preset browser panel: a search box, a list of header and preset rows, and five
 * keys for Default, Init, Revert, Save and a menu of further actions. The preset manager builds
 * the rows from the search text. refresh rebuilds them whenever the text or the manager changes,
 * and keeps the highlight on an entry index; highlightedRow tells two listings of the same
 * favourite apart. Keyboard moves come from the search box and clicks come through the list model.
 * Enter, Escape, Save and outside clicks all close the panel through closeThen, which calls
 * onClose.
 */
#include "strake/editor/PresetBrowser.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/Help.h"
#include "strake/editor/Palette.h"

#include <utility>

namespace strake
{
namespace
{
// Rows are 28 px tall. The rightmost 30 px of a preset row is the star column, where a click
// toggles the favourite. The page keys move 8 presets.
constexpr int rowHeight = 28;
constexpr int starColumn = 30;
constexpr int pageStep = 8;

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}

juce::Path starPath (juce::Point<float> centre)
{
    juce::Path star;
    star.addStar (centre, 5, 3.4f, 7.2f);
    // Scaling about the star's own centre shrinks its 7.2 px outer radius to 7.0 px.
    star.applyTransform (juce::AffineTransform::scale (0.97222f, 0.97222f, centre.x, centre.y));
    return star;
}
} // namespace

void showFolderInFileBrowser (const juce::File& folder)
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE would hand the path to /bin/sh; as a plain argument no folder name can become a command.
    juce::ChildProcess opener;
    opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
#else
    // Opens the folder with the system's default handler.
    folder.startAsProcess();
#endif
}

PresetBrowser::SearchBox::SearchBox()
{
    setMultiLine (false);
    setJustification (juce::Justification::centredLeft);
    setIndents (10, 0);
    setTextToShowWhenEmpty ("Search presets...", palette().text2);
    setTitle ("Search presets");
    setFont (skinFont (14.0f, 0));
}

bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    // Every navigation key, Enter and Escape is consumed even when no callback is set, so none of
    // them reaches the text editor or moves its caret.
    const auto move = [this] (int step) {
        if (onMoveSelection != nullptr)
            onMoveSelection (step);
        return true;
    };
    const auto run = [] (const std::function<void()>& callback) {
        if (callback != nullptr)
            callback();
        return true;
    };

    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        return move (-1);
    if (code == juce::KeyPress::downKey)
        return move (1);
    if (code == juce::KeyPress::pageUpKey)
        return move (-pageStep);
    if (code == juce::KeyPress::pageDownKey)
        return move (pageStep);
    if (code == juce::KeyPress::returnKey)
        return run (onEnter);
    if (code == juce::KeyPress::escapeKey)
        return run (onEscape);
    // All other keys edit the search text as usual.
    return juce::TextEditor::keyPressed (key);
}

PresetBrowser::Key::Key (const juce::String& text, const juce::String& help) : label (text)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setHelp (*this, help);
    setTitle (label);
}

void PresetBrowser::Key::setActive (bool shouldBeActive)
{
    // An unchanged state returns early, skipping the cursor change and the repaint.
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PresetBrowser::Key::mouseUp (const juce::MouseEvent& e)
{
    // The key fires only when the press is released inside it, so dragging off a key cancels the
    // click; an inactive key ignores clicks.
    if (active && onClick != nullptr && getLocalBounds().contains (e.getPosition()))
        onClick();
}

void PresetBrowser::Key::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (hovered && active ? p.background6 : p.background5);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (p.line0);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    g.setFont (skinFont (12.5f, 1));
    g.setColour (active ? p.text0 : p.text3);
    drawFittedLabel (g, label, getLocalBounds().toFloat(), juce::Justification::centred, 1, 1.0f);
}

PresetBrowser::PresetBrowser (StrakeProcessor& processor, juce::Component& anchorComponent)
    : openFolder (showFolderInFileBrowser),
      presets (processor.getPresetManager()),
      anchor (anchorComponent),
      keys { { Key ("Default", "Default: your starting point (Init until you set one)"),
               Key ("Init", "Init: every parameter at its factory value"),
               Key ("Revert", "Revert: discard edits and reload the loaded preset"),
               Key ("Save...", "Save: store the current settings as a user preset"),
               Key ("More...", "More: favourite, rename, delete, default, presets folder") } }
{
    setTitle ("Preset browser");
    setHelp (*this, "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // A new filter drops any pending clicked-row anchor, so refresh scrolls to the highlight
    // instead of restoring an old position on screen.
    searchBox.onTextChange = [this] {
        clickedRow = {};
        refresh();
    };
    searchBox.onMoveSelection = [this] (int step) { moveSelection (step); };
    // Enter loads the highlighted entry if there is one, then closes; with nothing highlighted it
    // only closes.
    searchBox.onEnter = [this] {
        if (highlightedEntry >= 0)
            presets.loadPreset (highlightedEntry);
        closeThen ({});
    };
    searchBox.onEscape = [this] { closeThen ({}); };
    addAndMakeVisible (searchBox);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setOutlineThickness (0);
    list.getViewport()->setScrollBarThickness (8);
    list.setWantsKeyboardFocus (false);
    list.setMouseClickGrabsKeyboardFocus (false);
    // The true also delivers events from the list's row components, which mouseMove and mouseExit
    // use for hover.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    // Default, Init and Revert act and leave the browser open; Save closes it first and then runs
    // onSaveRequested.
    getKey (defaultKey).onClick = [this] { presets.loadDefault(); };
    getKey (initKey).onClick = [this] { presets.loadInit(); };
    getKey (revertKey).onClick = [this] { presets.revert(); };
    getKey (saveKey).onClick = [this] { closeThen (onSaveRequested); };
    getKey (moreKey).onClick = [this] { showActionsMenu(); };
    for (auto& key : keys)
        addAndMakeVisible (key);

    // The rows shown first come from a fresh scan, because the rescan happens before listening and
    // before the first refresh. The loaded preset becomes the starting highlight.
    presets.rescan();
    presets.addChangeListener (this);
    outsideClicks.setRegistered (true);
    highlightedEntry = presets.getCurrentIndex();
    refresh();
}

PresetBrowser::~PresetBrowser()
{
    // Unhooks in reverse order; clearing the model stops the list from calling back into a
    // destroyed browser.
    outsideClicks.setRegistered (false);
    presets.removeChangeListener (this);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

void PresetBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

// Closing may delete this browser later, so the follow-up runs from a copy.
void PresetBrowser::closeThen (const std::function<void()>& next)
{
    const auto followUp = next;
    // Once onClose returns, nothing of this browser may be touched; only the local copy runs.
    if (onClose != nullptr)
        onClose();
    if (followUp != nullptr)
        followUp();
}

juce::String PresetBrowser::sectionOfRow (int row) const
{
    // Walks back from the row, clamped to the last row, to the nearest header. With rows
    // [Favourites header, A, Pads header, A, B], row 3 gives "Pads". With no header above, or no
    // rows, the result is an empty string.
    for (auto i = juce::jmin (row, (int) rows.size() - 1); i >= 0; --i)
        if (rows[(size_t) i].isHeader)
            return rows[(size_t) i].text;
    return {};
}

// A favourite is listed in its category and again at the top: starring, or loading from the
// category, must leave the clicked listing where it was on screen instead of jumping to the top one.
bool PresetBrowser::keepClickedRowInPlace()
{
    if (clickedRow.entryIndex < 0)
        return false;
    // The exchange clears the anchor, so a click keeps its position for one refresh only.
    const auto anchorRow = std::exchange (clickedRow, {});

    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader && rows[i].entryIndex == anchorRow.entryIndex && sectionOfRow ((int) i) == anchorRow.section)
        {
            highlightedRow = (int) i;
            // Puts the listing back at its earlier distance from the top of the viewport: row 12,
            // clicked 40 px below the top, sets the view to 12 × 28 − 40 = 296.
            list.getViewport()->setViewPosition (0, (int) i * list.getRowHeight() - anchorRow.offsetOnScreen);
            return true;
        }
    return false;
}

int PresetBrowser::rowOfEntry (int entryIndex) const
{
    // Returns the first listing, so for an entry shown twice it finds the earlier row.
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader && rows[i].entryIndex == entryIndex)
            return (int) i;
    return -1;
}

void PresetBrowser::refresh()
{
    rows = presets.buildRows (searchBox.getText());

    // The highlight survives a refresh if its entry is still listed under the filter. Otherwise it
    // moves to the loaded preset, then to the first preset row, and it is -1 when no preset
    // matches.
    if (rowOfEntry (highlightedEntry) < 0)
    {
        highlightedEntry = -1;
        if (rowOfEntry (presets.getCurrentIndex()) >= 0)
            highlightedEntry = presets.getCurrentIndex();
        else
            for (const auto& row : rows)
                if (! row.isHeader)
                {
                    highlightedEntry = row.entryIndex;
                    break;
                }
    }

    // The rows may have changed under the pointer, so hover is cleared until the next mouse move.
    hoverEntry = -1;
    list.updateContent();
    list.repaint();
    // A clicked listing is held in place; otherwise the list scrolls just far enough to show the
    // highlight.
    if (! keepClickedRowInPlace() && highlightedEntry >= 0)
        list.scrollToEnsureRowIsOnscreen (rowOfEntry (highlightedEntry));

    showModified (presets.isModified());
}

void PresetBrowser::showModified (bool modified)
{
    getKey (revertKey).setActive (modified);
}

void PresetBrowser::moveSelection (int delta)
{
    std::vector<int> presetRows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader)
            presetRows.push_back ((int) i);
    if (presetRows.empty())
        return;

    const auto n = (int) presetRows.size();
    auto position = -1;
    for (int i = 0; i < n; ++i)
        if (rows[(size_t) presetRows[(size_t) i]].entryIndex == highlightedEntry && (position < 0 || presetRows[(size_t) i] == highlightedRow))
            position = i;
    // With no highlight found, moving up starts past the end and moving down starts before the
    // start, so Up lands on the last preset and Down on the first.
    if (position < 0)
        position = delta <= 0 ? n : -1;

    // Movement clamps at both ends instead of wrapping: with 10 presets at position 3, Page Down
    // gives 11, which clamps to 9.
    const auto row = presetRows[(size_t) juce::jlimit (0, n - 1, position + delta)];
    highlightedEntry = rows[(size_t) row].entryIndex;
    highlightedRow = row;
    hoverEntry = -1;
    list.scrollToEnsureRowIsOnscreen (row);
    list.repaint();
}

void PresetBrowser::setHoverEntry (int entryIndex)
{
    if (hoverEntry == entryIndex)
        return;
    hoverEntry = entryIndex;
    list.repaint();
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    // This browser also receives mouse events from itself and its keys; only those from the list
    // or its rows set hover.
    if (e.eventComponent != &list && ! list.isParentOf (e.eventComponent))
        return;
    const auto row = list.getRowContainingPosition (e.getEventRelativeTo (&list).x, e.getEventRelativeTo (&list).y);
    const auto onPreset = juce::isPositiveAndBelow (row, (int) rows.size()) && ! rows[(size_t) row].isHeader;
    setHoverEntry (onPreset ? rows[(size_t) row].entryIndex : -1);
}

void PresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    // Moving between row components sends an exit, so hover is cleared only once the pointer has
    // left the list's bounds.
    if (! list.getLocalBounds().contains (e.getEventRelativeTo (&list).getPosition()))
        setHoverEntry (-1);
}

int PresetBrowser::getNumRows()
{
    return (int) rows.size();
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()) || rows[(size_t) row].isHeader)
        return;

    const auto entry = rows[(size_t) row].entryIndex;
    highlightedEntry = entry;
    highlightedRow = row;
    // The row's offset from the top of the viewport is saved with its entry and section. The next
    // refresh can then put the listing back there through keepClickedRowInPlace.
    clickedRow = { entry, sectionOfRow (row), row * list.getRowHeight() - list.getViewport()->getViewPositionY() };
    list.repaint();
    // e.x is relative to the row component, so the rightmost starColumn pixels of a row toggle the
    // favourite and the rest of the row loads the preset.
    if (e.x < e.eventComponent->getWidth() - starColumn)
        presets.loadPreset (entry);
    else
        presets.setFavourite (entry, ! presets.isFavourite (entry));
}

juce::MouseCursor PresetBrowser::getMouseCursorForRow (int row)
{
    const auto isPreset = juce::isPositiveAndBelow (row, (int) rows.size()) && ! rows[(size_t) row].isHeader;
    return isPreset ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

void PresetBrowser::handleOutsideClick (juce::Component* clicked)
{
    // While the actions menu is open, clicks land in the menu's own window and must not close the
    // browser.
    if (menuOpen || clicked == nullptr)
        return;
    // Clicks on the browser itself or on its anchor component leave it open.
    if (clicked == this || isParentOf (clicked) || clicked == &anchor || anchor.isParentOf (clicked))
        return;
    // Clicks in another top-level window also leave it open; only clicks elsewhere in the same
    // window close it.
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        closeThen ({});
}

juce::PopupMenu PresetBrowser::buildActionsMenu (int entryIndex) const
{
    // The menu acts on the loaded preset, not the highlighted row, and names it by the current
    // preset name.
    const auto name = presets.currentPresetName();
    const auto& entries = presets.getEntries();
    const auto isUser = juce::isPositiveAndBelow (entryIndex, (int) entries.size()) && ! entries[(size_t) entryIndex].isFactory;

    juce::PopupMenu menu;
    // The favourite item appears only when a preset is loaded; rename and delete appear only for a
    // listed user preset, not a factory one.
    if (entryIndex >= 0)
        menu.addItem (toggleFavourite, presets.isFavourite (entryIndex) ? "Remove " + quoted (name) + " from favourites"
                                                                        : "Add " + quoted (name) + " to favourites");
    if (isUser)
    {
        menu.addItem (renamePreset, "Rename " + quoted (name) + "...");
        menu.addItem (deletePreset, "Delete " + quoted (name) + " (to Recycle Bin)");
    }
    menu.addSeparator();
    menu.addItem (useAsDefault, "Use current settings as Default");
    // The reset item is offered only when a default exists.
    if (presets.hasDefaultPreset())
        menu.addItem (resetDefault, "Reset Default to Init");
    menu.addItem (showFolder, "Show presets folder");
    return menu;
}

void PresetBrowser::performAction (int action, int entryIndex)
{
    switch (action)
    {
        case toggleFavourite:
            presets.setFavourite (entryIndex, ! presets.isFavourite (entryIndex));
            break;
        case renamePreset:
        {
            // The callback is copied before closing, because closing may destroy this browser; the
            // lambda carries the copy and the index.
            const auto rename = onRenameRequested;
            closeThen ([rename, entryIndex] {
                if (rename != nullptr)
                    rename (entryIndex);
            });
            break;
        }
        case deletePreset:
            presets.deleteUserPreset (entryIndex);
            break;
        case useAsDefault:
            // The new default is loaded only if saving it succeeded.
            if (presets.saveAsDefault())
                presets.loadDefault();
            break;
        case resetDefault:
            presets.clearDefault();
            break;
        case showFolder:
        {
            const auto folder = presets.presetsFolder();
            // createDirectory succeeds when the folder already exists or was just made, so only an
            // existing folder is opened.
            if (folder.createDirectory() && openFolder != nullptr)
                openFolder (folder);
            break;
        }
        // A dismissed menu returns 0, which JUCE never uses as an item ID, so it ends up here.
        default:
            break;
    }
}

void PresetBrowser::showActionsMenu()
{
    // The entry is captured when the menu opens, so a preset change while the menu is up does not
    // redirect the action.
    const auto entry = presets.getCurrentIndex();
    menuOpen = true;
    // The menu runs asynchronously; the SafePointer makes the callback do nothing if the browser
    // was deleted in the meantime.
    juce::Component::SafePointer<PresetBrowser> alive (this);
    buildActionsMenu (entry).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&getKey (moreKey)),
                                            [alive, entry] (int result) {
                                                if (alive == nullptr)
                                                    return;
                                                alive->menuOpen = false;
                                                alive->performAction (result, entry);
                                            });
}

void PresetBrowser::resized()
{
    const auto x = 0, y = 0;
    // a and b are the inner width and height after a 10 px margin on every side. For a 400 × 360
    // panel: the search box is 380 × 32 at (10, 10), the list is 264 px tall at y = 50, and the 28
    // px keys sit at y = 322, 8 px below the list. Every other height is clamped first, so a small
    // panel shrinks the list first.
    const auto a = juce::jmax (getWidth() - 20, 0), b = juce::jmax (getHeight() - 20, 0);
    const auto e = juce::jmin (b, 32);
    searchBox.setBounds (x + 10, y + 10, a, e);

    const auto g1 = juce::jmin (b - e, 8);
    const auto k = juce::jmin (b - e - g1, 28);
    const auto m = b - e - g1 - k;
    list.setBounds (x + 10, y + 10 + e + g1, a, m - juce::jmin (m, 8));

    auto left = a;
    auto keyX = x + 10;
    for (auto& key : keys)
    {
        // Each key is a fifth of the width left after four 6 px gaps. At a = 380 each key is 71 px
        // and the row spans 379 px. Widths and gaps also clamp to the space left.
        const auto width = juce::jmin (left, (a - 24) / 5);
        key.setBounds (keyX, y + 10 + b - k, width, k);
        left -= width;
        const auto gap = juce::jmin (left, 6);
        left -= gap;
        keyX += width + gap;
    }

    // The list had no height while the constructor scrolled; show the highlight from the top again.
    list.getViewport()->setViewPosition (0, 0);
    if (highlightedEntry >= 0)
        list.scrollToEnsureRowIsOnscreen (rowOfEntry (highlightedEntry));
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto light = p.skin == Skin::Instrument;
    // Instrument gets tighter corners, a background3 fill and a 1.5 px text0 outline; the other
    // skins get rounder corners, background4 and a 1 px line1 outline.
    const auto radius = light ? 4.0f : 12.0f;
    // The 2 px inset leaves room inside the bounds for part of the drop shadow.
    const auto panel = getLocalBounds().toFloat().reduced (2.0f);

    juce::Path shape;
    shape.addRoundedRectangle (panel, radius);
    juce::DropShadow (juce::Colours::black.withAlpha (0.35f), 10, { 0, 3 }).drawForPath (g, shape);

    g.setColour (light ? p.background3 : p.background4);
    g.fillPath (shape);
    g.setColour (light ? p.text0 : p.line1);
    g.drawRoundedRectangle (panel.reduced (0.5f), radius, light ? 1.5f : 1.0f);
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;
    if (rows[(size_t) row].isHeader)
        paintHeaderRow (g, rows[(size_t) row], width, height);
    else
        paintPresetRow (g, rows[(size_t) row], width, height);
}

void PresetBrowser::paintHeaderRow (juce::Graphics& g, const BrowserRow& row, int width, int height)
{
    const auto& p = palette();
    const auto w = (float) width, h = (float) height;
    const auto text = labelCase (row.text);
    const auto font = skinFont (11.5f, 2);
    g.setFont (font);
    g.setColour (p.text1);
    drawShrunkText (g, text, { 12.0f, 0.0f, w - 24.0f, h - 5.0f }, juce::Justification::bottomLeft, true);

    const auto textWidth = font.getStringWidthFloat (text);
    // The divider runs from 8 px after the text to 12 px from the right edge. For w = 300 and text
    // 60 px wide it starts at x = 80 and is 208 px long; it is skipped when the text leaves no
    // room.
    const auto dividerWidth = (w - 24.0f) - textWidth - 8.0f;
    if (dividerWidth > 0.0f)
    {
        g.setColour (p.text3.withMultipliedAlpha (0.6f));
        g.fillRect (textWidth + 20.0f, h - 5.0f - 0.4f * font.getHeight(), dividerWidth, 1.0f);
    }
}

void PresetBrowser::paintPresetRow (juce::Graphics& g, const BrowserRow& row, int width, int height)
{
    const auto& p = palette();
    const auto w = (float) width, h = (float) height;
    const auto entry = row.entryIndex;
    const auto highlight = juce::Rectangle<float> (4.0f, 1.0f, w - 8.0f, h - 2.0f);

    // Highlight and hover compare entry indices, so both listings of a favourite show them; the
    // highlight also gets a 3 px accent bar at the left.
    if (entry == highlightedEntry)
    {
        g.setColour (p.accentInk().withMultipliedAlpha (p.skin == Skin::Instrument ? 0.16f : 0.22f));
        g.fillRoundedRectangle (highlight, 5.0f);
        g.setColour (p.accentInk());
        g.fillRoundedRectangle (4.0f, 5.0f, 3.0f, h - 10.0f, 1.5f);
    }
    else if (entry == hoverEntry)
    {
        g.setColour (p.background6);
        g.fillRoundedRectangle (highlight, 5.0f);
    }

    // The star is centred 24 px from the right, inside the starColumn strip that
    // listBoxItemClicked treats as the favourite toggle.
    const auto star = starPath ({ w - 24.0f, h / 2.0f });
    if (presets.isFavourite (entry))
    {
        g.setColour (p.accentInk());
        g.fillPath (star);
    }
    else
    {
        g.setColour (entry == hoverEntry ? p.text1 : p.text3);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }

    const auto t = juce::jmax (w - 28.0f, 0.0f);
    // The name box runs from x = 14 to 34 px short of the right edge, clear of the star, so for w
    // = 300 it spans 14 to 266; on narrow rows its width clamps to zero.
    auto box = juce::Rectangle<float> (14.0f, 1.0f, t - juce::jmin (t, 20.0f), h - 2.0f);

    const auto& entries = presets.getEntries();
    // The category shows only while the search text has non-space characters; an empty category
    // shows as Factory.
    if (searchBox.getText().trim().isNotEmpty() && juce::isPositiveAndBelow (entry, (int) entries.size()))
    {
        const auto category = entries[(size_t) entry].category.isEmpty() ? juce::String ("Factory") : entries[(size_t) entry].category;
        const auto font = skinFont (11.5f, 0);
        g.setFont (font);
        g.setColour (p.text2);
        const auto categoryWidth = juce::jmin (font.getStringWidthFloat (category) + 6.0f, box.getWidth());
        drawShrunkText (g, category, box.removeFromRight (categoryWidth), juce::Justification::centredRight, true);
    }

    // The loaded preset's name is drawn in accent ink with skinFont's second argument at 2 instead
    // of 0.
    const auto isCurrent = entry == presets.getCurrentIndex();
    g.setFont (skinFont (13.5f, isCurrent ? 2 : 0));
    g.setColour (isCurrent ? p.accentInk() : p.text0);
    drawFittedLabel (g, row.text, box, juce::Justification::centredLeft, 1, 0.9f);
}
} // namespace strake
