// Renders the gate's editor to PNG files without a host: at 1x and 2x of its base size, at the
// interface sizes 1.25x and 1.75x, and at one chosen window size. Run it under Xvfb (tools/snapshot.sh) where there is no display.
//
//   pallix_snapshot OUT_DIR [WIDTHxHEIGHT] [--lit] [--kit] [--controls] [--screen] [--header]
//
// --lit turns Bypass and Delta on first, to check the lit chips. --kit also writes umbra-kit.png,
// a sheet of the Umbra drawing kit at 2x (plates in both finishes, glass boxes, captions, values).
// --controls writes controls-1x.png and controls-2x.png, the controls in each of their states, and
// widgets-1x.png and widgets-2x.png, the Umbra widgets in theirs and the output strip with a signal.
// --screen also writes screen-1x.png, screen-2x.png and screen-ducker-2x.png: the history screen
// scrolling generated hits (see ScreenSheet.cpp).
// --header also writes header-*.png: the header in every skin and the open preset browser (HeaderSheet.cpp).
// Exits non-zero when an image comes out blank or at the wrong size, so CI can use it as a smoke test.

#include "ControlSheet.h"
#include "HeaderSheet.h"
#include "ScreenSheet.h"
#include "WidgetSheet.h"
#include "gate/GateProcessor.h"
#include "strake/editor/Palette.h"
#include "strake/umbra/Plate.h"
#include "strake/umbra/UmbraDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <set>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
// The sheets put windows on the desktop to hold the keyboard focus. Without a window manager (Xvfb)
// JUCE asks for window properties that do not exist, and Xlib's default handler ends the process on
// that harmless error; JUCE's own applications install a quiet handler instead, and so does this tool.
void ignoreHarmlessXErrors()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
#endif
}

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

bool writeChecked (const juce::Image& image, const juce::File& file)
{
    const auto ok = looksDrawn (image) && writePng (image, file);
    std::cout << (ok ? "wrote " : "FAILED ") << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return ok;
}

bool snapshot (juce::Component& editor, float scale, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    const auto expectedWidth = juce::roundToInt ((float) editor.getWidth() * scale);
    const auto expectedHeight = juce::roundToInt ((float) editor.getHeight() * scale);
    if (image.getWidth() == expectedWidth && image.getHeight() == expectedHeight)
        return writeChecked (image, file);
    std::cout << "FAILED " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return false;
}
// The kit's pieces at the gate's sizes, for checking them by eye.
class KitSheet : public juce::Component
{
public:
    KitSheet() { setSize (760, 420); }

    void paint (juce::Graphics& g) override
    {
        using namespace strake::umbra;
        g.fillAll (colours::ink);
        drawPlate (g, upper, { 22, 20, 682, 150 }, *this, Finish::Purple, 7);
        drawPlate (g, lower, { 22, 190, 330, 150 }, *this, Finish::Black, 19);
        drawPlate (g, narrow, { 380, 190, 119, 150 }, *this, Finish::Purple, 3);

        drawCaption (g, "Style", 88.0f, 50.0f, 11.5f, 0.92f);
        drawCaption (g, "Lookahead", 88.0f, 116.0f, 10.5f, 0.55f);
        drawGlassBox (g, { 36.0f, 58.0f, 104.0f, 30.0f }, Finish::Purple);
        drawValueText (g, { 36.0f, 58.0f, 104.0f, 30.0f }, "-40.0", 14.0f, "dB", 1.0f, false, colours::glassText);
        drawGlassBox (g, { 51.0f, 124.0f, 74.0f, 23.0f }, Finish::Purple);
        drawValueText (g, { 51.0f, 124.0f, 74.0f, 23.0f }, "5.00", 12.0f, "ms", 1.0f, false, colours::glassText);

        drawCaption (g, "Ext SC", 300.0f, 220.0f, 11.5f, 0.8f);
        drawGlassBox (g, { 240.0f, 230.0f, 58.0f, 19.0f }, Finish::Black);
        drawValueText (g, { 240.0f, 230.0f, 58.0f, 19.0f }, "-12.5", 13.0f, "dB", 1.0f, false, colours::glassText);
        drawGlassBox (g, { 240.0f, 262.0f, 40.0f, 19.0f }, Finish::Black);
        drawValueText (g, { 240.0f, 262.0f, 40.0f, 19.0f }, "-120.0", 13.0f, "dB", 1.0f, false, colours::glassText);
        drawCaption (g, "SC High Cut", 440.0f, 380.0f, 11.5f, 0.8f, 60.0f);
    }

private:
    strake::umbra::PlateImage upper, lower, narrow;
};

bool snapshotKit (const juce::File& file)
{
    KitSheet sheet;
    return snapshot (sheet, 2.0f, file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: pallix_snapshot OUT_DIR [WIDTHxHEIGHT] [--lit] [--kit] [--controls] [--screen] [--header]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File outDir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    outDir.createDirectory();

    int width = 1230, height = 930;
    bool lit = false, kit = false, controls = false, screen = false, header = false;
    for (int i = 2; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--lit")
            lit = true;
        else if (arg == "--kit")
            kit = true;
        else if (arg == "--controls")
            controls = true;
        else if (arg == "--screen")
            screen = true;
        else if (arg == "--header")
            header = true;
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
    ignoreHarmlessXErrors(); // after the editor, whose first cursor opened the display

    bool ok = snapshot (*editor, 1.0f, outDir.getChildFile ("gate-1x.png"));
    ok = snapshot (*editor, 2.0f, outDir.getChildFile ("gate-2x.png")) && ok;
    // The in-between interface sizes, where cached layers must still land on whole pixels.
    for (const auto& [scale, name] : { std::pair { 1.25f, "gate-1.25x.png" }, std::pair { 1.75f, "gate-1.75x.png" } })
    {
        editor->setSize (juce::roundToInt (820.0f * scale), juce::roundToInt (620.0f * scale));
        ok = snapshot (*editor, 1.0f, outDir.getChildFile (name)) && ok;
    }
    editor->setSize (width, height);
    ok = snapshot (*editor, 1.0f, outDir.getChildFile ("gate-" + juce::String (width) + "x" + juce::String (height) + ".png")) && ok;
    if (kit)
        ok = snapshotKit (outDir.getChildFile ("umbra-kit.png")) && ok;
    if (controls)
    {
        for (const auto scale : { 1, 2 })
        {
            const std::pair<const char*, juce::Image> sheets[] { { "controls-", renderControlSheet (processor, (float) scale) },
                                                                 { "widgets-", renderWidgetSheet (processor, (float) scale) } };
            for (const auto& [name, sheet] : sheets)
            {
                const auto file = outDir.getChildFile (name + juce::String (scale) + "x.png");
                const auto written = looksDrawn (sheet) && writePng (sheet, file);
                std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
                ok = written && ok;
            }
        }
    }
    if (screen)
    {
        ScreenSheet gateStyle (gate::Style::classic), duckerStyle (gate::Style::ducker);
        ok = snapshot (gateStyle, 1.0f, outDir.getChildFile ("screen-1x.png")) && ok;
        ok = snapshot (gateStyle, 2.0f, outDir.getChildFile ("screen-2x.png")) && ok;
        ok = snapshot (duckerStyle, 2.0f, outDir.getChildFile ("screen-ducker-2x.png")) && ok;
    }

    editor.reset();
    if (header)
        ok = writeHeaderSheets (outDir, writeChecked) && ok;
    return ok ? 0 : 1;
}
