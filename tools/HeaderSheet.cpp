/*
 * Renders the gate editor's header in each of the three skins at 1x and 2x, then the preset
 * browser below it, first unfiltered and then filtered by a search, and passes every image to the
 * supplied writer. writeHeaderSheets forces one skin at a time and calls writeSkin, which builds a
 * fresh processor and editor for that skin. The forced skin is cleared once all three are done.
 * Results are combined with `&& ok`, so one failed image does not stop the others from being
 * written.
 */
#include "HeaderSheet.h"

#include "gate/editor/GateEditor.h"
#include "gate/GateProcessor.h"

namespace
{
bool writeBoth (juce::Component& component, juce::Rectangle<int> area, const juce::File& outDir, const juce::String& name,
                const ImageWriter& write)
{
    bool ok = true;
    for (auto scale : { 1, 2 })
        ok = write (component.createComponentSnapshot (area, true, (float) scale),
                    outDir.getChildFile (name + "-" + juce::String (scale) + "x.png"))
             && ok;
    return ok;
}

// An edited factory preset, so the field shows its mark.
void loadEditedPreset (gate::GateProcessor& processor)
{
    // The preset is loaded before the threshold is set, because a load done afterwards would
    // replace the changed value.
    processor.getPresetManager().loadPreset (0);
    processor.getParameterTree().getParameter ("threshold")->setValueNotifyingHost (0.9f);
}

bool writeSkin (strake::Skin skin, const juce::String& presetName, const juce::File& outDir, const ImageWriter& write)
{
    // The skin is forced before the processor and editor below are built, so they are created with
    // it.
    strake::forcedSkin() = skin;
    gate::GateProcessor processor;
    loadEditedPreset (processor);
    // An empty name leaves the name the preset manager gave. The Studio pass sends a long name to
    // show how the field copes with overflow.
    if (presetName.isNotEmpty())
        processor.getParameterTree().state.setProperty ("presetName", presetName, nullptr);

    gate::GateEditor editor (processor);
    editor.setSize (820, 620);
    auto& header = editor.getHeader();
    header.refresh();
    // Any skin other than Umbra or Studio gets the "instrument" file prefix.
    const auto name = juce::String ("header-") + (skin == strake::Skin::Umbra ? "umbra" : skin == strake::Skin::Studio ? "studio" : "instrument");
    // The header's bounds are mapped into editor coordinates and grown by 8 px on each side. They
    // are then clipped to the editor so the snapshot area never leaves it.
    auto ok = writeBoth (editor, editor.getLocalArea (&header, header.getLocalBounds()).expanded (8, 8).getIntersection (editor.getLocalBounds()),
                         outDir, name, write);

    // The panel under the field, unfiltered and then filtered (categories show at the right).
    header.showPresetBrowser ({});
    ok = writeBoth (editor, { 0, 0, 820, 500 }, outDir, name + "-browser", write) && ok;
    header.showPresetBrowser ({});
    header.showPresetBrowser ("drums");
    header.getBrowser()->refresh(); // the search box reports its text asynchronously
    ok = writeBoth (editor, { 0, 0, 820, 500 }, outDir, name + "-search", write) && ok;
    return ok;
}
} // namespace

bool writeHeaderSheets (const juce::File& outDir, const ImageWriter& write)
{
    auto ok = writeSkin (strake::Skin::Umbra, {}, outDir, write);
    ok = writeSkin (strake::Skin::Studio, "A preset with a name far too long for the field", outDir, write) && ok;
    ok = writeSkin (strake::Skin::Instrument, {}, outDir, write) && ok;
    // Clears the forced skin so that code run after this does not keep the last one.
    strake::forcedSkin().reset();
    return ok;
}
