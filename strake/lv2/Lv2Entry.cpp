// The module's entry points: the plug-in descriptor hosts look up, and the bundle writer the
// build runs after linking.
#include "strake/lv2/Lv2Editor.h"
#include "strake/lv2/Lv2Instance.h"
#include "strake/lv2/Lv2Turtle.h"

#include <lv2/instance-access/instance-access.h>

#include <exception>

namespace strake::lv2
{
namespace
{
// Every handle the plug-in descriptor's callbacks receive is the Instance pointer that instantiate
// released.
Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

// Both failures, an exception or an instance left invalid, return nullptr, which hosts read as a
// failed instantiation. On success the host owns the instance until cleanup deletes it.
LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    try
    {
        auto instance = std::make_unique<Instance> (product(), rate, features);
        return instance->isValid() ? instance.release() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// Only the state interface is offered, and store and restore go straight to the instance with
// their flags ignored. It is static so the pointer handed out stays valid.
const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t,
            const LV2_Feature* const* features) { return instanceOf (handle).store (store, stateHandle, features); },
        [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t,
            const LV2_Feature* const* features) { return instanceOf (handle).restore (retrieve, stateHandle, features); }
    };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// The fields follow LV2_Descriptor's order: URI, instantiate, connect_port, activate, run,
// deactivate, cleanup, extension_data. Cleanup's delete stops the instance's timer and frees its
// processor.
const LV2_Descriptor descriptor {
    product().uri,
    instantiate,
    [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
    [] (LV2_Handle handle) { instanceOf (handle).activate(); },
    [] (LV2_Handle handle, uint32_t samples) { instanceOf (handle).run (samples); },
    [] (LV2_Handle handle) { instanceOf (handle).deactivate(); },
    [] (LV2_Handle handle) { delete static_cast<Instance*> (handle); },
    extensionData
};

// Every UI handle is the Editor pointer that instantiateEditor released.
Editor& editorOf (LV2UI_Handle handle) { return *static_cast<Editor*> (handle); }

// The editor drives the processor directly, so a host that shares no instance or offers no parent
// window gets no UI. The widget is set only on success.
LV2UI_Handle instantiateEditor (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // The feature's data is the running Instance. findFeature hands it out as const, so the cast
    // restores write access.
    auto* instance = static_cast<Instance*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (findFeature (features, LV2_UI__parent));
    if (instance == nullptr || parent == nullptr)
        return nullptr;

    auto editor = std::make_unique<Editor> (*instance, parent, write, controller,
                                            static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize)));
    if (! editor->isValid())
        return nullptr;
    *widget = editor->widget();
    return editor.release();
}

// When a UI offers resize, hosts call it with the UI's own handle, which the lambda casts to the
// Editor. The handle field stays null.
const void* editorExtensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return editorOf (handle).idle(); } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height) {
                                          return editorOf (handle).resizeFromHost (width, height);
                                      } };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}

// This is defined before editorDescriptor, so it is initialised first. The descriptor keeps only a
// pointer into this string, which lives as long as the module.
const juce::String editorUri = uiUri (product());

const LV2UI_Descriptor editorDescriptor {
    editorUri.toRawUTF8(),
    instantiateEditor,
    [] (LV2UI_Handle handle) { delete static_cast<Editor*> (handle); },
    [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        // The editor ignores events for ports that are not controls and any value that is not a
        // plain float.
        editorOf (handle).portEvent (port, size, format, buffer);
    },
    editorExtensionData
};
} // namespace
} // namespace strake::lv2

extern "C"
{
// The module holds one plug-in, so only index 0 returns a descriptor. Hosts stop at the first
// nullptr.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &strake::lv2::descriptor : nullptr;
}

// There is one UI as well, at index 0.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &strake::lv2::editorDescriptor : nullptr;
}

// Writes the bundle's Turtle next to the module; the build calls it through strake_lv2_bundle.
LV2_SYMBOL_EXPORT bool strake_lv2_write_bundle (const char* bundleFolder, const char* binaryName, bool withUi)
{
    // No Instance or Editor exists to initialise JUCE here, so it is initialised for the duration
    // of this call.
    const juce::ScopedJuceInitialiser_GUI initialiser;
    return strake::lv2::writeBundle (strake::lv2::product(), juce::File (juce::String::fromUTF8 (bundleFolder)),
                                     { juce::String::fromUTF8 (binaryName), withUi });
}
}
