/*
 * Turns the gate's two command-line options, a preset name and repeatable parameter assignments,
 * into a GateSettings. --preset only stores the name. --set goes through addOverride, which splits
 * ID=VALUE with readAssignment and appends the pair to the overrides in the order given. The one
 * exception is "auto" for threshold or scLowCut, which only sets a flag. Nothing is checked
 * against the parameters here; GateSetup does that when it applies the overrides.
 */
#include "cli/command/GateOptions.h"

#include "gate/GateParameters.h"

namespace pallix
{
namespace
{
// Each threshold or scLowCut assignment resets its auto flag. So "--set threshold=auto --set
// threshold=-40" ends with autoThreshold false and one -40 override. In the reverse order the flag
// ends true, and the earlier -40 override is still in the list.
std::optional<Problem> addOverride (GateSettings& settings, const juce::String& value)
{
    const auto assignment = readAssignment (value);
    if (const auto* problem = std::get_if<Problem> (&assignment))
        return *problem;
    const auto& [id, text] = std::get<std::pair<juce::String, juce::String>> (assignment);
    // The last threshold (and key low cut) given wins, "auto" or a number.
    const auto isAuto = (id == gate::ids::threshold || id == gate::ids::scLowCut) && text.equalsIgnoreCase ("auto");
    if (id == gate::ids::threshold)
        settings.autoThreshold = isAuto;
    if (id == gate::ids::scLowCut)
        settings.autoLowCut = isAuto;
    if (! isAuto)
        settings.overrides.emplace_back (id, text);
    return std::nullopt;
}
} // namespace

OptionTable<GateSettings> gateOptions()
{
    return {
        { { { "--preset" }, "NAME",
            "start from a preset 'pallix presets' lists, or Init or Default; without it the gate starts from your "
            "Default preset, as a new plug-in does" },
          [] (GateSettings& settings, const juce::String& value)
          {
              settings.preset = value;
              return std::optional<Problem>();
          } },
        { { { "--set" }, "ID=VALUE",
            "set a parameter after the preset, e.g. --set threshold=-45 --set style=Smooth (given as often as needed); "
            "numbers in the parameter's unit (dB, ms, Hz, %), choices by name, switches on/off; a value outside the "
            "range is refused. threshold=auto takes each file's suggested threshold (and hysteresis, unless set) as "
            "analyze gives it, and the report line shows the values used; with it, scLowCut=auto takes the key low "
            "cut analyze suggests for a floor of hum or rumble (and keeps the preset's for any other floor)" },
          addOverride },
    };
}
} // namespace pallix
