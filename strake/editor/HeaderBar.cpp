/*
 * Builds the top strip of an editor from a row of buttons wired to the processor's preset manager,
 * undo manager and A/B store, and paints it in one of three skin styles. A change from any of the
 * three stores calls refresh, which copies their state into the children, while a 4 Hz timer keeps
 * the edited mark current. The preset browser and text prompt are owned here but the browser is
 * added to the parent component so it can hang over the editor below; each closes through an
 * asynchronous callback that first checks it is still the one open.
 */
#include "strake/editor/HeaderBar.h"

#include "strake/editor/Drawing.h"
#include "strake/editor/Fonts.h"
#include "strake/editor/HeaderIcons.h"
#include "strake/editor/Help.h"
#include "strake/editor/ProductIdentity.h"
#include "strake/processor/PluginState.h"

#include <StrakeResources.h>

#include <cmath>

namespace strake
{
namespace
{
// Width of previous, preset field, next and save as resized lays them out: 28 + 4 + 238 + 4 + 28 +
// 28 = 330.
constexpr int centreGroupWidth = 330;
const juce::String abHelp { "A/B: switch between two settings to compare them" };

// The maker's logo, decoded once; an invalid image when the resource is missing.
juce::Image makerLogo()
{
    return juce::ImageCache::getFromMemory (StrakeResources::ferrinb_png, StrakeResources::ferrinb_pngSize);
}

float baselineCentredIn (const juce::Font& font, float top, float height)
{
    // Puts the middle of the ascent-to-descent span at the box's middle. Ascent 11, descent 3, top
    // 0, height 30: baseline 15 + 4 = 19, so the glyphs span 8 to 22 around 15.
    return top + height / 2.0f + (font.getAscent() - font.getDescent()) / 2.0f;
}

// The row of buttons: the header's height less 16, then less at most 2 more.
int rowHeightFor (int height)
{
    // Height 48 gives 32 then 30; height 17 gives 1 then 0; anything up to 16 gives 0.
    const auto clamped = juce::jmax (height - 16, 0);
    return clamped - juce::jmin (clamped, 2);
}

juce::Rectangle<int> unionOf (std::initializer_list<const juce::Component*> components)
{
    juce::Rectangle<int> area;
    for (const auto* component : components)
        if (! component->getBounds().isEmpty())
            area = area.isEmpty() ? component->getBounds() : area.getUnion (component->getBounds());
    return area;
}
} // namespace

HeaderBar::PresetField::PresetField()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void HeaderBar::PresetField::mouseDown (const juce::MouseEvent&)
{
    // Fires on press, not on release.
    if (onClick != nullptr)
        onClick();
}

juce::String HeaderBar::PresetField::fitName (const juce::String& fullName, const juce::Font& font, float available)
{
    // A name that fits is returned unchanged. Otherwise characters drop from the end until the
    // text plus "..." fits, stopping at one character, so a very narrow field still shows that
    // character and "..." even if they overflow; trailing spaces are trimmed before the dots.
    if (font.getStringWidthFloat (fullName) <= available)
        return fullName;

    auto text = fullName;
    while (text.length() >= 2 && font.getStringWidthFloat (text + "...") > available)
        text = text.dropLastCharacters (1);
    return text.trimEnd() + "...";
}

void HeaderBar::PresetField::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (hovered)
    {
        g.setColour (p.skin == Skin::Instrument ? juce::Colours::black.withAlpha (0.05f) : p.background5.withMultipliedAlpha (0.7f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }

    strokeIcon (g, chevronDownIcon(), { w - 10.0f - 12.0f, 0.0f, 12.0f, h }, p.text1, 1.8f);

    // Ten pixels of padding on each side, then the 12-pixel chevron and a 4-pixel gap, each taken
    // only as far as width remains. A 238-wide field leaves 218, then 206, then 202.
    auto textWidth = juce::jmax (w - 20.0f, 0.0f);
    textWidth -= juce::jmin (textWidth, 12.0f);
    textWidth -= juce::jmin (textWidth, 4.0f);

    const auto nameFont = skinFont (14.0f, 1);
    const auto starFont = skinFont (15.0f, 3);
    const auto starWidth = edited ? starFont.getStringWidthFloat ("*") + 3.0f : 0.0f;
    // The name is centred in textWidth and the star drawn after it, so twice the star's width is
    // held back to keep the star within the text area.
    const auto shown = fitName (name, nameFont, textWidth - 2.0f * starWidth);
    const auto shownWidth = nameFont.getStringWidthFloat (shown);
    const auto x = 10.0f + (textWidth - shownWidth) / 2.0f;
    const auto baseline = baselineCentredIn (nameFont, 0.0f, h);

    g.setFont (nameFont);
    g.setColour (p.text0);
    drawTextLine (g, shown, x, baseline, juce::Justification::left);
    if (edited)
    {
        g.setFont (starFont);
        g.setColour (p.accentInk());
        drawTextLine (g, "*", x + shownWidth + 3.0f, baseline, juce::Justification::left);
    }
}

HeaderBar::HeaderBar (StrakeProcessor& processorToShow, const juce::String& product)
    : processor (processorToShow),
      presets (processorToShow.getPresetManager()),
      undoManager (processorToShow.getUndoManager()),
      abCompare (processorToShow.getABCompare()),
      productId (product),
      previousButton (previousIcon(), "Previous preset"),
      nextButton (nextIcon(), "Next preset"),
      saveButton (saveIcon(), "Save: store the current settings as a user preset"),
      undoButton (undoIcon(), "Undo"),
      redoButton (redoIcon(), "Redo"),
      chipA ("A", nullptr, nullptr),
      chipB ("B", nullptr, nullptr),
      copyButton (copyIcon(), "Copy A to B (or B to A)"),
      settingsButton (settingsIcon(), "Settings: interface size, skin and default preset")
{
    setHelp (presetField, "Presets: click to browse and search; * = edited (Revert in the panel)");
    setHelp (chipA, abHelp);
    setHelp (chipB, abHelp);

    // The field opens the browser with no query; a click while it is open closes it, since
    // showPresetBrowser toggles.
    presetField.onClick = [this] { showPresetBrowser ({}); };
    previousButton.onClick = [this] { presets.step (-1); };
    nextButton.onClick = [this] { presets.step (1); };
    saveButton.onClick = [this] { showSaveDialog(); };
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.onClick = [this] { processor.redo(); };
    // A click on a chip always selects its side; the refresh then sets both chips from the store.
    chipA.onToggle = [this] (bool) {
        abCompare.switchTo (0);
        refresh();
    };
    chipB.onToggle = [this] (bool) {
        abCompare.switchTo (1);
        refresh();
    };
    copyButton.onClick = [this] { abCompare.copyToOther(); };
    settingsButton.onClick = [this] { showSettingsMenu(); };

    // Every child is visible from the start; refresh only changes what they show.
    for (auto* child : std::initializer_list<juce::Component*> { &presetField, &previousButton, &nextButton, &saveButton, &undoButton,
                                                                 &redoButton, &chipA, &chipB, &copyButton, &settingsButton })
        addAndMakeVisible (child);

    presets.addChangeListener (this);
    undoManager.addChangeListener (this);
    abCompare.addChangeListener (this);
    // Polls the edited mark four times a second, then fills all children once before the first
    // paint.
    startTimerHz (4);
    refresh();
    // The editor opens showing the active side lit, without easing in.
    for (auto* chip : { &chipA, &chipB })
        chip->light.jumpTo (chip->light.target);
}

HeaderBar::~HeaderBar()
{
    // The browser and prompt go first, while the processor and presetField they were built with
    // still exist; the browser's component destructor takes it out of the parent.
    browser.reset();
    prompt.reset();
    abCompare.removeChangeListener (this);
    undoManager.removeChangeListener (this);
    presets.removeChangeListener (this);
}

void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Whichever store changed, every child is re-read.
    refresh();
}

// Parameter edits do not broadcast, so the edited mark is polled.
void HeaderBar::timerCallback()
{
    const auto edited = presets.isModified();
    if (edited != presetField.edited)
    {
        presetField.edited = edited;
        presetField.repaint();
    }
    // An open browser is told the mark on every tick, changed or not.
    if (browser != nullptr)
        browser->showModified (edited);
}

void HeaderBar::refresh()
{
    presetField.name = presets.currentPresetName();
    presetField.edited = presets.isModified();
    presetField.repaint();

    undoButton.available = undoManager.canUndo();
    redoButton.available = undoManager.canRedo();
    undoButton.repaint();
    redoButton.repaint();

    chipA.setOn (abCompare.getActive() == 0);
    chipB.setOn (abCompare.getActive() == 1);
    repaint();
}

int HeaderBar::brandWidthLimit() const
{
    switch (palette().skin)
    {
        // Caps the brand area's width per skin; brandArea also keeps it 12 pixels clear of each
        // side.
        case Skin::Instrument: return 330;
        case Skin::Studio:     return 200;
        case Skin::Umbra:      return 300;
    }
    return 300;
}

juce::Rectangle<int> HeaderBar::brandArea() const
{
    // On an 800-wide header in the Studio skin: width min(776, 200) = 200, starting at x 12.
    return { 12, 8, juce::jmin (getWidth() - 24, brandWidthLimit()), rowHeightFor (getHeight()) };
}

void HeaderBar::resized()
{
    const auto r = rowHeightFor (getHeight());
    const auto rowTop = 8;

    // Buttons are cut from the right, 12 pixels in from the edge. With 30-wide chips the run from
    // settings to undo takes 212 pixels, with the light skin's 40-wide chips 232, so undo starts
    // at width − 224 or width − 244.
    auto right = juce::Rectangle<int> (0, rowTop, juce::jmax (getWidth() - 12, 0), r);
    const auto chipWidth = palette().skin == Skin::Instrument ? 40 : 30;
    const auto chipHeight = juce::jmin (r, 28);
    // A chip keeps its slot's width but is centred vertically at no more than 28 pixels high.
    const auto chipBounds = [&] (int width) {
        const auto slot = right.removeFromRight (width);
        return slot.withSizeKeepingCentre (slot.getWidth(), chipHeight);
    };

    settingsButton.setBounds (right.removeFromRight (30));
    right.removeFromRight (12);
    copyButton.setBounds (right.removeFromRight (28));
    right.removeFromRight (4);
    chipB.setBounds (chipBounds (chipWidth));
    right.removeFromRight (4);
    chipA.setBounds (chipBounds (chipWidth));
    right.removeFromRight (16);
    redoButton.setBounds (right.removeFromRight (28));
    right.removeFromRight (2);
    undoButton.setBounds (right.removeFromRight (28));

    // Centred, unless that would put the save button over undo (the light skin's wider chips
    // at its inset base width): then it ends 8 pixels before undo.
    auto left = (getWidth() - centreGroupWidth) / 2;
    // On an 800-wide header in the light skin undo sits at 556, so the centred left 235 becomes
    // min(235, 556 − 8 − 330) = 218; with the dark chips undo sits at 576, the limit is 238, and
    // 235 stays. Undo has zero width only when the right-hand run used up all the width, and then
    // no limit applies.
    if (undoButton.getWidth() > 0)
        left = juce::jmin (left, undoButton.getX() - 8 - centreGroupWidth);
    previousButton.setBounds (left, rowTop, 28, r);
    presetField.setBounds (left + 32, rowTop, 238, r);
    nextButton.setBounds (left + 274, rowTop, 28, r);
    saveButton.setBounds (left + 302, rowTop, 28, r);

    if (browser != nullptr)
        placeBrowser();
}

juce::Rectangle<int> HeaderBar::centreGroup() const
{
    // Previous is leftmost and save rightmost, so these three span the whole group with next lying
    // between.
    return unionOf ({ &presetField, &previousButton, &saveButton });
}

void HeaderBar::closeBrowser()
{
    browser.reset();
}

void HeaderBar::showPresetBrowser (const juce::String& initialQuery)
{
    // A second call while the browser is open closes it.
    if (browser != nullptr)
    {
        closeBrowser();
        return;
    }
    // The browser lives in the parent so it can reach beyond the header; without a parent there is
    // nowhere to put it.
    if (getParentComponent() == nullptr)
        return;

    browser = std::make_unique<PresetBrowser> (processor, presetField);
    juce::Component::SafePointer<HeaderBar> safe (this);
    auto* opened = browser.get();
    browser->onClose = [safe, opened] {
        // Closing is deferred because onClose may run inside the browser's own code; the pointer
        // comparison keeps a late callback from closing a browser opened after this one.
        juce::MessageManager::callAsync ([safe, opened] {
            if (safe != nullptr && safe->browser.get() == opened)
                safe->closeBrowser();
        });
    };
    browser->onSaveRequested = [safe] {
        if (safe != nullptr)
            safe->showSaveDialog();
    };
    browser->onRenameRequested = [safe] (int entryIndex) {
        if (safe == nullptr)
            return;
        // The prompt starts from the current preset's name and renames the entry index the browser
        // passed in.
        safe->showTextPrompt ("Rename preset", safe->presets.currentPresetName(), "Rename", [safe, entryIndex] (const juce::String& name) {
            if (safe != nullptr)
                safe->presets.renameUserPreset (entryIndex, name);
        });
    };

    getParentComponent()->addAndMakeVisible (*browser);
    browser->toFront (false);
    placeBrowser();

    if (initialQuery.isNotEmpty())
        browser->getSearchBox().setText (initialQuery, true);
    browser->getSearchBox().grabKeyboardFocus();
}

void HeaderBar::placeBrowser()
{
    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto span = centreGroup();
    const auto width = juce::jmin (parent->getWidth() - 16, 400);
    // Centred under the centre group in parent coordinates, at most 400 wide, and kept 8 pixels
    // inside both parent edges.
    const auto left = juce::jmin (juce::jmax (getX() + span.getX() + span.getWidth() / 2 - width / 2, 8),
                                  juce::jmax (parent->getWidth() - width - 8, 8));
    // The top overlaps the header's bottom by 4 pixels.
    const auto top = getY() + getHeight() - 4;
    // Height aims to leave 48 below, within 220 to 430, and the 220 floor wins on short parents. A
    // 500-high parent under a 56-high header at y 0: top 52, height min(430, 400) = 400.
    const auto height = juce::jmax (220, juce::jmin (430, parent->getHeight() - top - 48));
    browser->setBounds (left, top, width, height);
}

juce::PopupMenu HeaderBar::buildSettingsMenu()
{
    // Menu actions run after the menu is gone, so each goes through a SafePointer in case the
    // header has been deleted.
    juce::Component::SafePointer<HeaderBar> safe (this);
    juce::PopupMenu menu;
    menu.addSectionHeader (effectNameFor (productId) + "  v" + versionString);

    juce::PopupMenu sizes;
    const auto stored = processor.getUiScale();
    for (auto factor : { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
        sizes.addItem (juce::String (juce::roundToInt (factor * 100.0f)) + "%", true, std::abs (factor - stored) <= 0.02f, [safe, factor] {
            if (safe != nullptr && safe->onInterfaceScale != nullptr)
                safe->onInterfaceScale (factor);
        });
    menu.addSubMenu ("Interface size", sizes);

    // A forced skin leaves the menu without a skin submenu.
    if (! forcedSkin().has_value())
    {
        const auto chooseSkin = [safe] (Skin skin) {
            return [safe, skin] {
                if (safe != nullptr && safe->onSkin != nullptr)
                    safe->onSkin (skin);
            };
        };
        // Only two skins are offered; any skin other than Instrument ticks the Studio item.
        const auto light = palette().skin == Skin::Instrument;
        juce::PopupMenu skins;
        skins.addItem ("Instrument (light)", true, light, chooseSkin (Skin::Instrument));
        skins.addItem ("Studio (dark)", true, ! light, chooseSkin (Skin::Studio));
        menu.addSubMenu ("Skin", skins);
    }

    // Resulting order: sizes, skin, product items, Load Default preset, then the product's closing
    // items.
    if (extraSettingsItems != nullptr)
        extraSettingsItems (menu);

    menu.addItem ("Load Default preset", [safe] {
        if (safe != nullptr)
            safe->presets.loadDefault();
    });

    if (closingSettingsItems != nullptr)
        closingSettingsItems (menu);
    return menu;
}

void HeaderBar::showSettingsMenu()
{
    // Asynchronous and anchored to the settings button.
    buildSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
}

void HeaderBar::showSaveDialog()
{
    // Capturing this is enough here, because showTextPrompt calls the callback only while its
    // SafePointer still holds.
    showTextPrompt ("Save preset", presets.currentPresetName(), "Save", [this] (const juce::String& name) {
        presets.saveUserPreset (name, {});
    });
}

void HeaderBar::showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& buttonText,
                                std::function<void (const juce::String&)> callback)
{
    // Any prompt already open is replaced and destroyed.
    prompt = std::make_unique<TextPrompt> (title, initialText, buttonText);
    juce::Component::SafePointer<HeaderBar> safe (this);
    auto* opened = prompt.get();
    prompt->onFinished = [safe, opened] {
        // Deferred like the browser's close; the identity check keeps a replaced prompt's finish
        // from removing its successor.
        juce::MessageManager::callAsync ([safe, opened] {
            if (safe != nullptr && safe->prompt.get() == opened)
                safe->prompt.reset();
        });
    };
    // Every prompt, renames included, validates the name through PresetManager::whyNameIsRefused.
    prompt->check = [] (const juce::String& name) { return PresetManager::whyNameIsRefused (name); };
    prompt->onAccept = [safe, callback] (const juce::String& text) {
        if (safe != nullptr && callback != nullptr)
            callback (text);
    };
    prompt->showOver (*this);
}

void HeaderBar::paint (juce::Graphics& g)
{
    // Each style paints the background, brand and centre-group backdrop; the children draw on top
    // of it.
    switch (palette().skin)
    {
        case Skin::Umbra:      paintUmbra (g); break;
        case Skin::Instrument: paintInstrument (g); break;
        case Skin::Studio:     paintStudio (g); break;
    }
}

void HeaderBar::paintUmbra (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto brand = brandArea().toFloat();
    const auto rowMiddle = brand.getCentreY();

    g.fillAll (p.background0);
    g.setColour (p.line0);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    // The logo takes a slot of up to 46 pixels; its height is at most 42 and 8 less than the brand
    // area, and its width keeps the image's aspect ratio.
    const auto logoSlot = juce::jmin (brand.getWidth(), 46.0f);
    if (const auto logo = makerLogo(); logo.isValid())
    {
        const auto logoHeight = juce::jmin (42.0f, brand.getHeight() - 8.0f);
        const auto logoWidth = logoHeight * (float) logo.getWidth() / (float) logo.getHeight();
        const auto slot = juce::Rectangle<float> (brand.getX(), brand.getY(), logoSlot, brand.getHeight());
        g.setOpacity (1.0f); // images take the current colour's alpha
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (logo, juce::Rectangle<float> (logoWidth, logoHeight).withCentre (slot.getCentre()), juce::RectanglePlacement::stretchToFit);
    }

    auto rest = brand.withTrimmedLeft (logoSlot);
    // Gaps are clamped to what remains, so a narrow brand area never yields negative widths.
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 8.0f));

    const auto wordmarkFont = brandFont (31.0f, true);
    // The wordmark becomes a path so it can be rotated about the centre of its space and filled
    // with the silver gradient.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmarkFont, "Pallix", rest.getX(), rowMiddle + 0.36f * wordmarkFont.getHeight());
    juce::Path wordmark;
    glyphs.createPath (wordmark);
    const auto wordmarkSpace = juce::jmin (wordmarkFont.getStringWidthFloat ("Pallix") + 8.0f, rest.getWidth());
    wordmark.applyTransform (juce::AffineTransform::rotation (-0.05236f, rest.getX() + wordmarkSpace / 2.0f, rowMiddle));
    g.setGradientFill (silverGradient (wordmark.getBounds(), 1.0f));
    g.fillPath (wordmark);

    rest.removeFromLeft (wordmarkSpace);
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10.0f));
    // The upper 52 percent holds the product name, aligned to its bottom; the maker line hangs
    // from the top of the rest.
    auto upper = rest.removeFromTop (rest.getHeight() * 0.52f);
    g.setFont (skinFont (14.0f, 3));
    g.setColour (p.text0);
    drawShrunkText (g, effectNameFor (productId), upper, juce::Justification::bottomLeft, true);
    g.setFont (skinFont (11.0f, 2));
    g.setColour (p.text2);
    drawShrunkText (g, "Ferrin Engineering", rest, juce::Justification::topLeft, true);

    g.setColour (p.line0);
    // In this style the centre group gets only an outline.
    g.drawRoundedRectangle (centreGroup().toFloat().reduced (0.5f), 4.0f, 1.0f);
}

void HeaderBar::paintInstrument (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto brand = brandArea().toFloat();

    const auto iconSlot = juce::jmin (brand.getWidth(), 26.0f);
    strokeIcon (g, productIcon (productId),
                juce::Rectangle<float> (24.0f, 24.0f).withCentre ({ brand.getX() + iconSlot / 2.0f, brand.getCentreY() }), p.text0, 2.1f);

    const auto nameX = brand.getX() + iconSlot + juce::jmin (brand.getWidth() - iconSlot, 10.0f);
    // The name may run up to 16 pixels before the previous button.
    const auto space = (float) previousButton.getX() - 16.0f - nameX;
    const auto name = effectNameFor (productId).toLowerCase();
    auto font = uiFont (1.12f * 17.0f, 4).withExtraKerningFactor (-0.025f);
    // The largest size from 26 down to 17 that fits is used; if none fits, 17 is kept and the name
    // may overflow.
    for (int size = 26; size >= 17; --size)
    {
        const auto candidate = uiFont (1.12f * (float) size, 4).withExtraKerningFactor (-0.025f);
        if (candidate.getStringWidthFloat (name) <= space)
        {
            font = candidate;
            break;
        }
    }
    g.setFont (font);
    g.setColour (p.text0);
    drawTextLine (g, name, nameX, baselineCentredIn (font, brand.getY(), brand.getHeight()), juce::Justification::left);

    const auto captionFont = skinFont (11.5f, 1);
    const auto captionArea = juce::Rectangle<float> ((float) saveButton.getRight() + 14.0f, brand.getY(),
                                                     (float) undoButton.getX() - 26.0f - ((float) saveButton.getRight() + 14.0f), brand.getHeight());
    // The caption between save and undo is drawn only when it fits whole at its size, otherwise
    // left out.
    if (captionFont.getStringWidthFloat ("strake audio") <= captionArea.getWidth())
    {
        g.setFont (captionFont);
        g.setColour (p.text1);
        drawShrunkText (g, "strake audio", captionArea, juce::Justification::centredRight, true);
    }

    g.setColour (p.text0);
    g.fillRect (0.0f, h - 2.0f, w, 1.5f);

    const auto group = centreGroup().toFloat();
    // The raised key behind the group is 3 pixels shorter than the group.
    drawRaisedKey (g, group.withHeight (juce::jmax (0.0f, group.getHeight() - 3.0f)), 4.0f, p.background5, 0.0f);
}

void HeaderBar::paintStudio (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto brand = brandArea().toFloat();

    // A vertical gradient from background2 at the top to background1 at the bottom, both slightly
    // transparent.
    g.setGradientFill ({ p.background2.withMultipliedAlpha (0.9f), 0.0f, 0.0f, p.background1.withMultipliedAlpha (0.9f), 0.0f, h, false });
    g.fillAll();
    g.setColour (p.line0);
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    const auto tileSlot = juce::jmin (brand.getWidth(), 34.0f);
    // A 32-pixel accent tile is centred in a slot of up to 34, with the icon inset 6 on each side.
    const auto tile = juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ brand.getX() + tileSlot / 2.0f, brand.getCentreY() });
    g.setGradientFill (p.accentGradient (0.2f, tile.getTopLeft(), tile.getBottomRight()));
    g.fillRoundedRectangle (tile, 8.0f);
    strokeIcon (g, productIcon (productId), { tile.getX() + 6.0f, tile.getY() + 6.0f, 20.0f, 20.0f }, p.accent.primary, 2.0f);

    auto rest = brand.withTrimmedLeft (tileSlot);
    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10.0f));
    // The top 40 percent holds a small mark and the caps caption; the product name below starts at
    // the mark's x, so both lines share a left edge.
    auto top = rest.removeFromTop (rest.getHeight() * 0.4f);
    const auto markColumn = top.removeFromLeft (juce::jmin (top.getWidth(), 12.0f));
    strokeIcon (g, productIcon ({}), juce::Rectangle<float> (12.0f, 12.0f).withCentre (markColumn.getCentre()), p.text2, 1.8f);
    top.removeFromLeft (juce::jmin (top.getWidth(), 4.0f));
    g.setFont (uiFont (1.12f * 11.0f, 1).withExtraKerningFactor (0.01f));
    g.setColour (p.text2);
    drawShrunkText (g, "STRAKE AUDIO", top, juce::Justification::centredLeft, true);

    g.setFont (skinFont (17.0f, 3));
    g.setColour (p.text0);
    drawShrunkText (g, effectNameFor (productId), rest.withLeft (markColumn.getX()), juce::Justification::topLeft, true);

    const auto group = centreGroup().toFloat().reduced (0.5f);
    // The group sits on a translucent background0 fill with an outline.
    g.setColour (p.background0.withMultipliedAlpha (0.55f));
    g.fillRoundedRectangle (group, 8.0f);
    g.setColour (p.line0);
    g.drawRoundedRectangle (group, 8.0f, 1.0f);
}
} // namespace strake
