// Renders the gate's editor to PNG files without a host: at 1x and 2x of its base size and at
// one chosen window size. Run it under Xvfb (tools/snapshot.sh) where there is no display.
//
//   pallix_snapshot OUT_DIR [WIDTHxHEIGHT] [--lit]
//
// --lit turns Bypass and Delta on first, to check the lit chips. Exits non-zero when an image
// comes out blank or at the wrong size, so CI can use it as a smoke test.

#include "gate/GateProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <set>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

bool looksDrawn (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight() && colours.size() < 16; y += 3)
        for (int x = 0; x < image.getWidth() && colours.size() < 16; x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return colours.size() >= 16;
}

bool snapshot (juce::Component& editor, float scale, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    const auto expectedWidth = juce::roundToInt ((float) editor.getWidth() * scale);
    const auto expectedHeight = juce::roundToInt ((float) editor.getHeight() * scale);
    const auto ok = image.getWidth() == expectedWidth && image.getHeight() == expectedHeight && looksDrawn (image) && writePng (image, file);
    std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: pallix_snapshot OUT_DIR [WIDTHxHEIGHT] [--lit]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    outDir.createDirectory();

    int width = 1230, height = 930;
    bool lit = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--lit")
            lit = true;
        else if (arg.containsChar ('x'))
        {
            width = arg.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            height = arg.fromFirstOccurrenceOf ("x", false, true).getIntValue();
        }
    }

    gate::GateProcessor processor;
    if (lit)
    {
        processor.getBypassParameter()->setValueNotifyingHost (1.0f);
        processor.setDelta (true);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    bool ok = snapshot (*editor, 1.0f, outDir.getChildFile ("gate-1x.png"));
    ok = snapshot (*editor, 2.0f, outDir.getChildFile ("gate-2x.png")) && ok;
    editor->setSize (width, height);
    ok = snapshot (*editor, 1.0f, outDir.getChildFile ("gate-" + juce::String (width) + "x" + juce::String (height) + ".png")) && ok;

    editor.reset();
    return ok ? 0 : 1;
}
