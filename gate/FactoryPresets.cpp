#include "gate/FactoryPresets.h"

namespace gate
{
std::vector<strake::FactoryPreset> createFactoryPresets()
{
    return {
        { "Podcast Room Noise", "Vocals",
          { { "style", 1.0f }, { "threshold", -45.0f }, { "ratio", 2.5f }, { "range", 15.0f }, { "release", 300.0f } },
          "Turns room noise down by 15 dB between words without chopping them: soft 2.5:1 expansion with a slow "
          "release. Works for room noise below about -55 dB; set Threshold just under your quietest words." },
        { "Vocal Breaths", "Vocals",
          { { "style", 1.0f }, { "threshold", -45.0f }, { "ratio", 2.5f }, { "range", 12.0f }, { "release", 250.0f } },
          {} },
        { "Tight Kick", "Drums",
          { { "style", 0.0f }, { "threshold", -30.0f }, { "range", 60.0f }, { "attack", 0.05f }, { "hold", 30.0f },
            { "release", 80.0f }, { "scHighCut", 2000.0f } },
          "Tight, short gate for a kick: only the low part of the signal opens it, so cymbal spill is ignored. "
          "Needs a kick that is louder than the bleed." },
        { "Snare Gate", "Drums",
          { { "style", 0.0f }, { "threshold", -25.0f }, { "range", 30.0f }, { "hold", 50.0f }, { "release", 120.0f },
            { "scLowCut", 150.0f } },
          {} },
        { "Tom Cleaner", "Drums",
          { { "style", 0.0f }, { "threshold", -32.0f }, { "range", 25.0f }, { "hold", 120.0f }, { "release", 300.0f },
            { "scHighCut", 3000.0f } },
          {} },
        { "Hi-Hat Cleaner", "Drums",
          { { "style", 0.0f }, { "threshold", -35.0f }, { "range", 25.0f }, { "hold", 40.0f }, { "release", 100.0f },
            { "scLowCut", 2000.0f } },
          "Removes kick and snare spill from a hi-hat mic: only the top end opens the gate. Lower the threshold if "
          "hits get cut." },
        { "Guitar Noise", "Guitar",
          { { "style", 1.0f }, { "threshold", -50.0f }, { "ratio", 4.0f }, { "range", 40.0f }, { "release", 200.0f } },
          {} },
        { "Metal Chug", "Guitar",
          { { "style", 0.0f }, { "threshold", -32.0f }, { "range", 60.0f }, { "attack", 0.1f }, { "hold", 8.0f },
            { "release", 40.0f }, { "scLowCut", 100.0f } },
          "Very fast, deep gate for palm-muted high-gain guitar: opens in 0.1 ms, shuts in 40 ms. The detector "
          "ignores everything under 100 Hz." },
        { "Kick Ducks Bass", "Bass",
          { { "style", 2.0f }, { "threshold", -30.0f }, { "range", 9.0f }, { "attack", 1.0f }, { "hold", 20.0f },
            { "release", 140.0f }, { "externalSc", 1.0f } },
          "Needs a key signal: put this on the bass and route the kick to this plugin's sidechain input. The bass "
          "drops 9 dB on every kick. Without a key signal it does nothing." },
        { "Voice-over Duck", "Vocals",
          { { "style", 2.0f }, { "threshold", -35.0f }, { "range", 12.0f }, { "attack", 20.0f }, { "hold", 300.0f },
            { "release", 800.0f }, { "externalSc", 1.0f } },
          "Needs a key signal: put this on the music and route the voice to this plugin's sidechain input. The "
          "music drops 12 dB while someone talks. Without a key signal it does nothing." },
        { "Keyed Trance Chop", "Creative",
          { { "style", 0.0f }, { "threshold", -20.0f }, { "range", 80.0f }, { "attack", 0.1f }, { "hold", 1.0f },
            { "release", 10.0f }, { "externalSc", 1.0f } },
          "Needs a key signal: route a rhythmic track (hi-hat, clap, a sequenced pulse) to this plugin's sidechain "
          "input and the sound is chopped to that rhythm. Without a key signal the gate stays shut and the track is "
          "silent (it only stutters on a host with no sidechain input)." },
    };
}
} // namespace gate
