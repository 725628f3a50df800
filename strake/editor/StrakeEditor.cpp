/*
 * Builds the plug-in's editor. The content component is laid out at the base size and scaled into
 * the window by a transform, then painted according to the current skin, with a header, a footer
 * of three chips and a body. All open editors share one look-and-feel, which is created on demand
 * and kept as the JUCE default until the last editor closes. A constrainer keeps the aspect ratio
 * only while the user drags the corner. Host-driven sizes are let through, and a timer-driven
 * settle step later snaps them back to the ratio and restores the renderer used before the drag.
 */
#include "strake/editor/StrakeEditor.h"

#include "strake/processor/SettingsStore.h"

#include "strake/editor/Help.h"

#include <atomic>
#include <cmath>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace strake
{
namespace
{
constexpr float minScale = 0.6f, maxScale = 3.0f;

// Counts live editors so that the destructor clears the default look-and-feel only when the last
// one goes.
int openEditors = 0;
// Held weakly, so the look-and-feel is freed once no editor owns it and the next editor builds a
// fresh one.
std::weak_ptr<LookAndFeel> sharedLookAndFeel;
std::atomic_flag sharedLookAndFeelGuard = ATOMIC_FLAG_INIT;

std::shared_ptr<LookAndFeel> obtainSharedLookAndFeel()
{
    // A spin lock around the check-and-create, so that two editors opening at once still share one
    // instance.
    while (sharedLookAndFeelGuard.test_and_set (std::memory_order_acquire)) {}
    auto shared = sharedLookAndFeel.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<LookAndFeel>();
        // The palette is applied before the instance is published, so every editor receives one
        // already coloured.
        shared->applyPalette();
        sharedLookAndFeel = shared;
    }
    sharedLookAndFeelGuard.clear (std::memory_order_release);
    return shared;
}

// Keeps the system graphics libraries loaded for the host's lifetime, so that unloading the
// module while the host still renders cannot pull them from under JUCE's renderer.
void pinGraphicsLibraries()
{
#if JUCE_WINDOWS
    // The pinning runs at most once per process, however many editors open.
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;

    using GetModuleHandleExWFn = BOOL (WINAPI*) (DWORD, LPCWSTR, HMODULE*);
    // The function is looked up at run time and called once for each library name. On other
    // platforms this whole function does nothing.
    if (auto* kernel = LoadLibraryW (L"kernel32.dll"))
        // Through void*: GetProcAddress's generic function type casts to no particular one cleanly.
        if (auto pin = reinterpret_cast<GetModuleHandleExWFn> (
                reinterpret_cast<void*> (GetProcAddress (kernel, "GetModuleHandleExW"))))
            for (auto* name : { L"d2d1.dll", L"d3d11.dll", L"dxgi.dll", L"dcomp.dll", L"dwrite.dll" })
            {
                HMODULE module = nullptr;
                pin (1, name, &module);
            }
#endif
}

juce::Path powerIcon()
{
    juce::Path path;
    // An open arc around (12, 13), plus a vertical stroke from above the arc down towards its
    // centre.
    path.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, 0.6981317f, 5.5850534f, true);
    path.startNewSubPath (12.0f, 3.5f);
    path.lineTo (12.0f, 11.5f);
    return path;
}

bool anyMouseButtonDown()
{
    return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
}
} // namespace

StrakeEditor::Content::Content()
{
    setOpaque (true);
    // A 128 x 128 tile of white pixels with random alpha from 0 to 6. The fixed seed gives the
    // same grain every time. The Studio skin tiles it over its gradients.
    noise = juce::Image (juce::Image::ARGB, 128, 128, true);
    juce::Random random (0x5EED);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            noise.setPixelAt (x, y, juce::Colour::fromRGBA (255, 255, 255, (juce::uint8) random.nextInt (7)));
}

void StrakeEditor::Content::resized()
{
    if (onResized)
        onResized (getLocalBounds());
}

void StrakeEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Each skin returns from its own case. Studio stacks a vertical gradient, two faint radial
    // glows in the accent colours and the noise tile.
    switch (p.skin)
    {
        case Skin::Umbra:
            g.fillAll (p.background0);
            return;

        case Skin::Studio:
            g.setGradientFill ({ p.background1, 0.0f, 0.0f, p.background0, 0.0f, h, false });
            g.fillAll();
            g.setGradientFill ({ p.accent.primary.withAlpha (0.10f), 0.18f * w, 0.05f * h,
                                 juce::Colours::transparentBlack, 0.18f * w, 0.75f * h, true });
            g.fillAll();
            g.setGradientFill ({ p.accent.secondary.withAlpha (0.06f), 0.9f * w, h,
                                 juce::Colours::transparentBlack, 0.9f * w, 0.35f * h, true });
            g.fillAll();
            g.setTiledImageFill (noise, 0, 0, 1.0f);
            g.fillAll();
            return;

        case Skin::Instrument:
            g.fillAll (p.window);
            // The frame is empty until layoutContent sets it for the Instrument skin, so only the
            // window colour shows before then.
            if (frame.isEmpty())
                return;
            // Draws, in order, a dark shadow 10 px lower, a plate 6 px lower and the face itself.
            // A one-pixel highlight runs along the face's top edge, inset by the 14 px corner
            // radius. Three dots sit in the bottom-right corner.
            g.setColour (juce::Colours::black.withAlpha (0.10f));
            g.fillRoundedRectangle (frame.getX() - 2.0f, frame.getY() + 10.0f, frame.getWidth() + 4.0f, frame.getHeight(), 14.0f);
            g.setColour (p.background0);
            g.fillRoundedRectangle (frame.translated (0.0f, 6.0f), 14.0f);
            g.setColour (p.background3);
            g.fillRoundedRectangle (frame, 14.0f);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.fillRect (frame.getX() + 14.0f, frame.getY() + 1.0f, frame.getWidth() - 28.0f, 1.0f);
            g.setColour (p.text2);
            for (auto [dx, dy] : { std::pair { 0.0f, 0.0f }, { -5.0f, 0.0f }, { 0.0f, -5.0f } })
                g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ frame.getRight() - 9.0f + dx, frame.getBottom() - 9.0f + dy }));
            return;
    }
}

StrakeEditor::StrakeEditor (StrakeProcessor& processorToEdit, const juce::String& word, Accent productAccent,
                            int width, int height)
    : juce::AudioProcessorEditor (processorToEdit),
      strakeProcessor (processorToEdit),
      productWord (word),
      baseWidth (width),
      baseHeight (height),
      accent (productAccent),
      lookAndFeel (obtainSharedLookAndFeel()),
      header (processorToEdit, word),
      bypassChip ("Bypass", dynamic_cast<juce::RangedAudioParameter*> (processorToEdit.getBypassParameter()),
                  nullptr), // the processor's gesture tracking opens the undo step, under its lock
      deltaChip ("Delta", nullptr, nullptr),
      matchChip ("Match", nullptr, nullptr)
{
    pinGraphicsLibraries();
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // Any stored value other than "dark" opens the Instrument skin. The skin is applied before the
    // look-and-feel is installed, so the first paint already uses its palette.
    applyEffectiveSkin (settingsStore().getValue ("skin", "instrument") == "dark" ? Skin::Studio : Skin::Instrument);
    setLookAndFeel (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    // Must stay paired with the decrement in the destructor.
    ++openEditors;

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);
    buildChips();
    // The chips poll on chipSync four times a second, besides the direct syncChips calls made
    // after clicks.
    chipSync.startTimerHz (4);
    // These callbacks capture this. The members that own them are destroyed with the editor, so
    // they cannot outlive it.
    content.onResized = [this] (juce::Rectangle<int> bounds) { layoutContent (bounds); };
    header.onInterfaceScale = [this] (float scale) { setInterfaceScale (scale); };
    header.onSkin = [this] (Skin chosen) { chooseSkin (chosen); };
}

StrakeEditor::~StrakeEditor()
{
    setLookAndFeel (nullptr);
    if (--openEditors == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void StrakeEditor::buildChips()
{
    bypassChip.icon = powerIcon();
    bypassChip.showIcon = true;
    bypassChip.alarm = true;
    setHelp (bypassChip, "Bypass: effect off, no clicks. Alt-click = A/B at equal loudness (Match)");
    // Alt-click switches the compare mode rather than the bypass. syncChips follows because the
    // Match chip's state and label may change with it.
    bypassChip.onAltClick = [this] {
        strakeProcessor.toggleBypassCompare();
        syncChips();
    };
    // The second argument is the chip's width in the footer's row.
    footer.addItem (bypassChip, 96);

    setHelp (deltaChip, "Delta: listen to what the effect adds or removes (wet minus dry)");
    deltaChip.setOn (strakeProcessor.isDeltaOn());
    deltaChip.onToggle = [this] (bool on) { strakeProcessor.setDelta (on); };
    footer.addItem (deltaChip, 84);

    setHelp (matchChip, "Match: level the effect to the input's loudness for a fair bypass A/B");
    matchChip.setOn (strakeProcessor.isMatchOn());
    matchChip.onToggle = [this] (bool on) {
        strakeProcessor.setMatch (on);
        syncChips();
    };
    footer.addItem (matchChip, 104);
}

juce::String StrakeEditor::matchLabelFor (float gainDb)
{
    // Rounds to the nearest half decibel. For example, -2.3 becomes -4.6, rounds to -5 and gives
    // "Match -2.5". For 0.2 the result is 0, so it shows "Match 0.0".
    const auto rounded = std::round (gainDb * 2.0f) * 0.5f;
    // The sign is added separately because a result of -0.0 is not below zero, so a near-zero gain
    // shows no sign.
    const auto sign = rounded > 0.0f ? "+" : rounded < 0.0f ? "-" : "";
    return "Match " + juce::String (sign) + juce::String (std::abs (rounded), 1);
}

void StrakeEditor::syncChips()
{
    const auto matchOn = strakeProcessor.isMatchOn();
    // setOn is called only on a real change, so a poll with nothing new does not re-set the chip.
    if (matchOn != matchChip.on)
        matchChip.setOn (matchOn);

    matchChip.setLabel (matchOn ? matchLabelFor (strakeProcessor.getMatchGainDb()) : juce::String ("Match"));
}

void StrakeEditor::layoutContent (juce::Rectangle<int> bounds)
{
    auto working = bounds;
    // Cleared first, so skins other than Instrument paint no frame.
    content.frame = {};
    if (palette().skin == Skin::Instrument)
    {
        // The frame is inset 12 px at the sides, 10 px at the top and 16 px at the bottom. The
        // controls sit further in, at 26 px, 14 px and 20 px. jmax keeps sizes from going negative
        // in a tiny window. For example, 600 x 400 gives a frame of (12, 10, 576, 374) and a
        // working area of (26, 14, 548, 366).
        content.frame = juce::Rectangle<int> (bounds.getX() + 12, bounds.getY() + 10, juce::jmax (0, bounds.getWidth() - 24),
                                              juce::jmax (0, bounds.getHeight() - 26)).toFloat();
        working = { bounds.getX() + 26, bounds.getY() + 14, juce::jmax (0, bounds.getWidth() - 52), juce::jmax (0, bounds.getHeight() - 34) };
    }

    // Header and footer take up to 52 px and 32 px, but never more than is left. The body gets the
    // rest, which is 282 px in the example above.
    header.setBounds (working.removeFromTop (juce::jmin (52, working.getHeight())));
    footer.setBounds (working.removeFromBottom (juce::jmin (32, working.getHeight())));
    layoutBody (working);
}

void StrakeEditor::applyEffectiveSkin (Skin chosen)
{
    auto skinAccent = accent;
    // A skin forced by forcedSkin overrides the chosen one. applyPalette follows so the shared
    // look-and-feel takes up the new colours.
    applySkin (forcedSkin().value_or (chosen), skinAccent);
    lookAndFeel->applyPalette();
}

void StrakeEditor::chooseSkin (Skin chosen)
{
    // Stored as "dark" or "instrument", the same strings the constructor reads.
    settingsStore().setValue ("skin", chosen == Skin::Studio ? "dark" : "instrument");
    settingsStore().saveIfNeeded();
    applyEffectiveSkin (chosen);
    // Laid out again because the Instrument frame and insets depend on the skin.
    // sendLookAndFeelChange then lets every child pick up the new palette.
    layoutContent (content.getLocalBounds());
    sendLookAndFeelChange();
    content.repaint();
}

std::unique_ptr<juce::ComponentTraverser> StrakeEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

void StrakeEditor::paint (juce::Graphics& g)
{
    // The opaque content hides all but a margin when the window is off its ratio. JUCE leaves a
    // transformed child inside its parent's clip, so only the pixels it covers whole are left out.
    const auto covered = content.getLocalBounds().toFloat().transformedBy (content.getTransform());
    // Rounds the covered edges inward, so a pixel the content covers only in part is still filled
    // here. For example, a left edge at 10.4 excludes pixels from 11 onward.
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()),
                                                                   (int) std::ceil (covered.getY()),
                                                                   (int) std::floor (covered.getRight()),
                                                                   (int) std::floor (covered.getBottom())));
    // Umbra's window is black, but its ink (the darkest background) shows round the edges.
    g.fillAll (palette().skin == Skin::Umbra ? palette().background0 : palette().window);
}

void StrakeEditor::resized()
{
    // Hosts and the constructor can pass through an empty size; it carries no scale to keep.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    // The smaller ratio keeps the whole content visible, and the spare space is split evenly on
    // both sides. For example, with a 600 x 400 base in a 900 x 700 window, the scale is 1.5, the
    // content is 900 x 600 and it sits 50 px down.
    const auto scale = juce::jmin (w / (float) baseWidth, h / (float) baseHeight);
    content.setTransform (juce::AffineTransform::scale (scale).translated (std::floor ((w - scale * (float) baseWidth) / 2.0f),
                                                                           std::floor ((h - scale * (float) baseHeight) / 2.0f)));
    setUiScale (scale);

    // On the first resize of a drag, and only if cached layers exist, the peer switches to the
    // software renderer. The old engine is remembered so settleResize can restore it.
    if (hasCachedLayers() && ! liveResizing)
    {
        liveResizing = true;
        if (auto* peer = getPeer())
        {
            const auto software = peer->getAvailableRenderingEngines().indexOf ("Software Renderer");
            if (software >= 0 && software != peer->getCurrentRenderingEngine())
            {
                savedRenderer = peer->getCurrentRenderingEngine();
                peer->setCurrentRenderingEngine (software);
            }
        }
    }
    // Settling also corrects a host's off-ratio size, which matters even before any cached image exists.
    resizeSettle.startTimer (180);
}

void StrakeEditor::settleResize()
{
    resizeSettle.stopTimer();
    // While any button is held, the drag is treated as still going on, and the check waits another
    // 180 ms.
    if (anyMouseButtonDown())
    {
        resizeSettle.startTimer (180);
        return;
    }

    // Runs after a ratio correction: if the host left the parent a different size, the editor is
    // made to fill it.
    if (correctionPending)
    {
        correctionPending = false;
        if (auto* parent = getParentComponent(); parent != nullptr && parent->getLocalBounds() != getBounds())
            setBounds (parent->getLocalBounds());
    }

    const auto w = getWidth(), h = getHeight();
    const auto aspectError = h > 0 ? std::abs (((double) w / h) / ((double) baseWidth / baseHeight) - 1.0) : 0.0;
    // Corrects an error of 0.4 % or more, but never twice for the same size, so a host that
    // refuses the new size cannot cause a loop.
    if (h > 0 && aspectError >= 0.004 && (w != lastCorrectedWidth || h != lastCorrectedHeight))
    {
        lastCorrectedWidth = w;
        lastCorrectedHeight = h;
        // Keeps the dimension that changed more since the last settle. For example, with a 600 x
        // 400 base settled at 600 x 400 and a host giving 900 x 500, dw = 0.5 and dh = 0.25, so
        // the window becomes 900 x 600. With no settled size yet, dw is 1, so width wins.
        const auto dw = lastSettledWidth > 0 ? std::abs ((double) w / lastSettledWidth - 1.0) : 1.0;
        const auto dh = lastSettledHeight > 0 ? std::abs ((double) h / lastSettledHeight - 1.0) : 0.0;
        const auto scale = juce::jlimit ((double) minScale, (double) maxScale,
                                         dw >= dh ? (double) w / baseWidth : (double) h / baseHeight);
        correctionPending = true;
        setSize ((int) std::nearbyint (baseWidth * scale), (int) std::nearbyint (baseHeight * scale));
        return;
    }

    // Only reached once the ratio holds. It ends the live resize, restores any saved renderer and
    // repaints once at full quality.
    lastSettledWidth = w;
    lastSettledHeight = h;
    liveResizing = false;
    if (savedRenderer >= 0)
        if (auto* peer = getPeer())
            peer->setCurrentRenderingEngine (savedRenderer);
    savedRenderer = -1;
    content.repaint();
}

void StrakeEditor::parentSizeChanged()
{
    // Waits 250 ms, restarted on each change, before comparing sizes.
    hostSizeCheck.startTimer (250);
}

void StrakeEditor::checkHostSize()
{
    hostSizeCheck.stopTimer();
    auto* parent = getParentComponent();
    if (parent == nullptr || liveResizing)
        return;

    const auto pw = parent->getWidth(), ph = parent->getHeight();
    // A gap of 2 px or less is accepted, and each distinct parent size is acted on only once.
    if (std::abs (pw - getWidth()) <= 2 && std::abs (ph - getHeight()) <= 2)
        return;
    if (pw == lastNudgedParentWidth && ph == lastNudgedParentHeight)
        return;

    lastNudgedParentWidth = pw;
    lastNudgedParentHeight = ph;
    const auto w = getWidth(), h = getHeight();
    // The height goes up one pixel and back, so the size really changes twice and the resize
    // handling runs again even though the final size is the current one.
    setSize (w, h + 1);
    setSize (w, h);
}

void StrakeEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                             const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                                             bool stretchingBottom, bool stretchingRight)
{
    // While the corner is dragged, the base class also enforces the fixed ratio.
    if (userIsDragging && userIsDragging())
    {
        ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
        return;
    }

    // The host is resizing: keep only the limits now and correct the ratio once it stops.
    const auto ratio = getFixedAspectRatio();
    // The ratio is turned off only for this one call and put back straight away. The stretching
    // flags are passed as false, so only the size limits are applied.
    setFixedAspectRatio (0.0);
    ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, false, false, false, false);
    setFixedAspectRatio (ratio);
}

void StrakeEditor::finishSetup()
{
    setOpaque (true);
    constrainer.setFixedAspectRatio ((double) baseWidth / baseHeight);
    // The limits of 0.6 to 3 times the base size match minScale and maxScale, so the constrainer
    // and setSizeForScale agree.
    constrainer.setSizeLimits (juce::roundToInt (baseWidth * 0.6), juce::roundToInt (baseHeight * 0.6), baseWidth * 3, baseHeight * 3);
    constrainer.userIsDragging = [this] { return resizableCorner != nullptr && resizableCorner->isMouseButtonDown(); };
    setConstrainer (&constrainer);
    setResizable (true, true);

    // Content always stays at the base size; the transform set in resized does all the scaling.
    content.setBounds (0, 0, baseWidth, baseHeight);
    setSizeForScale (getUiScale());
    // Recording the opening size gives the first settle a real size to measure changes against.
    lastSettledWidth = getWidth();
    lastSettledHeight = getHeight();
}

void StrakeEditor::setSizeForScale (float scale)
{
    // Out-of-range scales are clamped, so for example 5.0 gives three times the base size.
    const auto s = juce::jlimit (minScale, maxScale, scale);
    setSize (juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s));
}

void StrakeEditor::setInterfaceScale (float scale)
{
    setSizeForScale (scale);
}

void StrakeEditor::setUiScale (float scale)
{
    // The scale is kept by the processor, so the next editor opens at the same size.
    strakeProcessor.setUiScale (scale);
}

float StrakeEditor::getUiScale() const
{
    return strakeProcessor.getUiScale();
}

int StrakeEditor::getOpenEditorCount() noexcept
{
    return openEditors;
}
} // namespace strake
