// A stereo LV2 plug-in that does nothing but copy its input: its cost in the session benchmark
// is the host path's own.
#include <lv2/core/lv2.h>

#include <stdlib.h>
#include <string.h>

// Port indices, with each output two past its input, so run reaches channel c's output as
// outputLeft + c.
enum { inputLeft, inputRight, outputLeft, outputRight, portCount };

typedef struct
{
    // Buffers the host connects are held as const and cast back to writable for the two outputs in
    // run.
    const float* ports[portCount];
} Passthrough;

static LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle,
                               const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    (void) features;
    // The zeroed allocation leaves every port pointer null until the host connects it.
    return calloc (1, sizeof (Passthrough));
}

static void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    // An index past the last port is ignored, so it never writes outside the array.
    if (port < portCount)
        ((Passthrough*) instance)->ports[port] = (const float*) data;
}

static void run (LV2_Handle instance, uint32_t frames)
{
    Passthrough* self = (Passthrough*) instance;
    // Each channel is copied unless the host gave the same buffer for input and output; memmove
    // still copies correctly if the two buffers overlap.
    for (int c = 0; c < 2; ++c)
        if (self->ports[outputLeft + c] != self->ports[inputLeft + c])
            memmove ((float*) self->ports[outputLeft + c], self->ports[inputLeft + c], frames * sizeof (float));
}

static void cleanup (LV2_Handle instance) { free (instance); }

// Activate, deactivate and extension_data are left NULL.
static const LV2_Descriptor descriptor = {
    "https://ferrin.engineering/bench/passthrough", instantiate, connectPort, NULL, run, NULL, cleanup, NULL
};

// Only index 0 exists; any other index returns NULL, which ends the host's enumeration.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index) { return index == 0 ? &descriptor : NULL; }
