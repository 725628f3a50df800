/*
 * Builds the gate's built-in presets as a list of entries in display order. Each entry gives a
 * name, a category, a list of parameter ids with values and a description, where empty braces mean
 * no description. The values are in each parameter's own units, as the descriptions bear out: the
 * attack of 0.1 and release of 40 in "Metal Chug" match "opens in 0.1 ms, shuts in 40 ms".
 * Parameters an entry leaves out are not set by that entry.
 */
#include "gate/FactoryPresets.h"

#include "gate/dsp/GateParameterTable.h"

namespace gate
{
// A new vector is built on each call, so callers can keep or change their copy.
std::vector<strake::FactoryPreset> createFactoryPresets()
{
    // Entries that set externalSc to 1.0 all describe needing a key signal on the sidechain input.
    // Those that set scLowCut or scHighCut shape what the detector responds to, and the
    // descriptions of "Tight Kick", "Hi-Hat Cleaner" and "Metal Chug" state this.
    return {
        { "Podcast Room Noise", "Vocals",
          { { ids::style, 1.0f }, { ids::threshold, -45.0f }, { ids::ratio, 2.5f }, { ids::range, 15.0f }, { ids::release, 300.0f } },
          "Turns room noise down by 15 dB between words without chopping them: soft 2.5:1 expansion with a slow "
          "release. Works for room noise below about -55 dB; set Threshold just under your quietest words." },
        { "Vocal Breaths", "Vocals",
          { { ids::style, 1.0f }, { ids::threshold, -45.0f }, { ids::ratio, 2.5f }, { ids::range, 12.0f }, { ids::release, 250.0f } },
          {} },
        { "Tight Kick", "Drums",
          { { ids::style, 0.0f }, { ids::threshold, -30.0f }, { ids::range, 60.0f }, { ids::attack, 0.05f }, { ids::hold, 30.0f },
            { ids::release, 80.0f }, { ids::scHighCut, 2000.0f } },
          "Tight, short gate for a kick: only the low part of the signal opens it, so cymbal spill is ignored. "
          "Needs a kick that is louder than the bleed." },
        { "Snare Gate", "Drums",
          { { ids::style, 0.0f }, { ids::threshold, -25.0f }, { ids::range, 30.0f }, { ids::hold, 50.0f }, { ids::release, 120.0f },
            { ids::scLowCut, 150.0f } },
          {} },
        { "Tom Cleaner", "Drums",
          { { ids::style, 0.0f }, { ids::threshold, -32.0f }, { ids::range, 25.0f }, { ids::hold, 120.0f }, { ids::release, 300.0f },
            { ids::scHighCut, 3000.0f } },
          {} },
        { "Hi-Hat Cleaner", "Drums",
          { { ids::style, 0.0f }, { ids::threshold, -35.0f }, { ids::range, 25.0f }, { ids::hold, 40.0f }, { ids::release, 100.0f },
            { ids::scLowCut, 2000.0f } },
          "Removes kick and snare spill from a hi-hat mic: only the top end opens the gate. Lower the threshold if "
          "hits get cut." },
        { "Guitar Noise", "Guitar",
          { { ids::style, 1.0f }, { ids::threshold, -50.0f }, { ids::ratio, 4.0f }, { ids::range, 40.0f }, { ids::release, 200.0f } },
          {} },
        { "Metal Chug", "Guitar",
          { { ids::style, 0.0f }, { ids::threshold, -32.0f }, { ids::range, 60.0f }, { ids::attack, 0.1f }, { ids::hold, 8.0f },
            { ids::release, 40.0f }, { ids::scLowCut, 100.0f } },
          "Very fast, deep gate for palm-muted high-gain guitar: opens in 0.1 ms, shuts in 40 ms. The detector "
          "ignores everything under 100 Hz." },
        { "Kick Ducks Bass", "Bass",
          { { ids::style, 2.0f }, { ids::threshold, -30.0f }, { ids::range, 9.0f }, { ids::attack, 1.0f }, { ids::hold, 20.0f },
            { ids::release, 140.0f }, { ids::externalSc, 1.0f } },
          "Needs a key signal: put this on the bass and route the kick to this plugin's sidechain input. The bass "
          "drops 9 dB on every kick. Without a key signal it does nothing." },
        { "Voice-over Duck", "Vocals",
          { { ids::style, 2.0f }, { ids::threshold, -35.0f }, { ids::range, 12.0f }, { ids::attack, 20.0f }, { ids::hold, 300.0f },
            { ids::release, 800.0f }, { ids::externalSc, 1.0f } },
          "Needs a key signal: put this on the music and route the voice to this plugin's sidechain input. The "
          "music drops 12 dB while someone talks. Without a key signal it does nothing." },
        { "Keyed Trance Chop", "Creative",
          { { ids::style, 0.0f }, { ids::threshold, -20.0f }, { ids::range, 80.0f }, { ids::attack, 0.1f }, { ids::hold, 1.0f },
            { ids::release, 10.0f }, { ids::externalSc, 1.0f } },
          "Needs a key signal: route a rhythmic track (hi-hat, clap, a sequenced pulse) to this plugin's sidechain "
          "input and the sound is chopped to that rhythm. Without a key signal the gate stays shut and the track is "
          "silent (it only stutters on a host with no sidechain input)." },
    };
}
} // namespace gate
