// The editor as an LV2 UI, opened the way an X11 host opens it: a parent window of its own,
// instance access to the running plug-in, the resize feature and the idle interface. What the
// UI writes to the host's control ports is recorded.
#include "host/CoreLv2Host.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <map>

namespace
{
constexpr double rate = 48000.0;
const std::string uri = "https://ferrin.engineering/plugins/pallix-gate";

std::string bundle() { return juce::File (PALLIX_LV2_BINARY).getParentDirectory().getFullPathName().toStdString(); }

class EditorHost
{
public:
    explicit EditorHost (corehost::Host& pluginHost) : plugin (pluginHost)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        // As toolkit hosts do: JUCE sets properties whose atoms a bare X server without a window
        // manager lacks, and Xlib's own handler would end the process over them.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow (display, parent);
        XFlush (display);

        module = dlopen (PALLIX_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        const auto find = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (module, "lv2ui_descriptor"));
        descriptor = find != nullptr ? find (0) : nullptr;
        if (descriptor == nullptr)
            return;

        instanceAccess = { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
        parentFeature = { LV2_UI__parent, (void*) parent };
        resizeFeature = { LV2_UI__resize, &resize };
        const LV2_Feature* features[] = { plugin.map(), &instanceAccess, &parentFeature, &resizeFeature, nullptr };
        ui = descriptor->instantiate (descriptor, uri.c_str(), bundle().c_str(), &EditorHost::write, this, &widget, features);
        if (ui != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~EditorHost()
    {
        if (ui != nullptr)
            descriptor->cleanup (ui);
        if (module != nullptr)
            dlclose (module);
        if (display != nullptr)
        {
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }
    }

    bool isOpen() const { return ui != nullptr && widget != nullptr && idle != nullptr; }

    // Idle calls for a while, as a host's UI loop makes them.
    void idleFor (int milliseconds)
    {
        for (auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; juce::Time::getMillisecondCounter() < until;)
        {
            idle->idle (ui);
            juce::Thread::sleep (10);
        }
    }

    // The host resizes the window it gave the editor.
    void resizeTo (int width, int height)
    {
        const auto* resizing = static_cast<const LV2UI_Resize*> (descriptor->extension_data (LV2_UI__resize));
        if (resizing != nullptr)
            resizing->ui_resize (ui, width, height);
    }

    void portEvent (const std::string& symbol, float value)
    {
        descriptor->port_event (ui, plugin.portIndex (symbol), sizeof (float), 0, &value);
    }

    // The last value the UI wrote to each control port, by symbol.
    std::map<uint32_t, float> written;
    std::vector<std::pair<int, int>> sizesAsked;

private:
    static void write (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (format == 0 && size == sizeof (float))
            static_cast<EditorHost*> (self)->written[port] = *static_cast<const float*> (buffer);
    }

    corehost::Host& plugin;
    Display* display = nullptr;
    Window parent = 0;
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                             static_cast<EditorHost*> (self)->sizesAsked.emplace_back (width, height);
                             return 0;
                         } };
    LV2_Feature instanceAccess {}, parentFeature {}, resizeFeature {};
};

void runBlocks (corehost::Host& host, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        host.run (512, [] (int, long) { return 0.0f; });
}
} // namespace

// The editor opens inside the host's window and asks for its size; the host's control moves
// come back from the UI only as the values the host already holds, while a change made inside
// the plug-in (here a restored state, as a preset or undo makes one) is written to the host's
// controls.
TEST (Lv2Editor, OpensInTheHostWindowAndKeepsTheHostsControlsTrue)
{
    std::string saved;
    {
        corehost::Host source (bundle(), uri, rate, corehost::Offer::mapOnly);
        ASSERT_TRUE (source.isRunning());
        source.control ("threshold") = -20.0f;
        source.control ("style") = 2.0f;
        runBlocks (source, 2);
        saved = source.saveState();
    }

    corehost::Host host (bundle(), uri, rate, corehost::Offer::mapOnly);
    ASSERT_TRUE (host.isRunning());
    runBlocks (host, 2);
    EditorHost editor (host);
    ASSERT_TRUE (editor.isOpen());
    editor.idleFor (300);
    ASSERT_FALSE (editor.sizesAsked.empty());
    EXPECT_GT (editor.sizesAsked.back().first, 200);
    EXPECT_GT (editor.sizesAsked.back().second, 100);

    // A host that makes the window half as large again gets an editor of that size, which keeps
    // its aspect ratio.
    const auto [width, height] = editor.sizesAsked.back();
    editor.resizeTo (width * 3 / 2, height * 3 / 2);
    editor.idleFor (200);
    EXPECT_NEAR (editor.sizesAsked.back().first, width * 3 / 2, 2);
    EXPECT_NEAR (editor.sizesAsked.back().second, height * 3 / 2, 2);

    // On opening, the UI tells the host what the plug-in holds: the defaults here.
    const auto threshold = host.portIndex ("threshold"), style = host.portIndex ("style");
    EXPECT_EQ (editor.written[threshold], -40.0f);

    // A host move: the port event and the run; nothing different goes back.
    editor.written.clear();
    host.control ("threshold") = -30.0f;
    editor.portEvent ("threshold", -30.0f);
    runBlocks (host, 2);
    editor.idleFor (200);
    EXPECT_TRUE (editor.written.count (threshold) == 0 || editor.written[threshold] == -30.0f);

    // A change inside the plug-in reaches the host's controls.
    ASSERT_TRUE (host.restoreState (saved));
    editor.idleFor (200);
    EXPECT_EQ (editor.written[threshold], -20.0f);
    EXPECT_EQ (editor.written[style], 2.0f);
}
