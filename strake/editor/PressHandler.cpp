/*
 * Gives pressable controls a screen-reader handler whose only action is press, with an optional
 * getter whose flags are added onto the framework's own state. Controls can also announce that
 * their shown value has changed.
 */
#include "strake/editor/PressHandler.h"

#include <utility>

namespace strake
{
namespace
{
// Copies each flag that is set in extra onto base. Flags can only be added here, never cleared, so
// base keeps everything the framework already reported.
juce::AccessibleState withFlagsOf (juce::AccessibleState base, const juce::AccessibleState& extra)
{
    if (extra.isCheckable()) base = base.withCheckable();
    if (extra.isChecked()) base = base.withChecked();
    if (extra.isCollapsed()) base = base.withCollapsed();
    if (extra.isExpandable()) base = base.withExpandable();
    if (extra.isExpanded()) base = base.withExpanded();
    if (extra.isSelectable()) base = base.withSelectable();
    if (extra.isSelected()) base = base.withSelected();
    if (extra.isIgnored()) base = base.withIgnored();
    return base;
}
} // namespace

// The parameters are named apart from the base's members, which they would otherwise shadow.
PressHandler::PressHandler (juce::Component& owner, juce::AccessibilityRole accessibilityRole, std::function<void()> press,
                            std::function<juce::AccessibleState()> stateGetter, Interfaces extraInterfaces)
    : juce::AccessibilityHandler (owner, accessibilityRole,
                                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)),
                                  std::move (extraInterfaces)),
      state (std::move (stateGetter))
{
}

juce::AccessibleState PressHandler::getCurrentState() const
{
    const auto base = juce::AccessibilityHandler::getCurrentState();
    // With no getter, the framework's state is returned unchanged.
    return state ? withFlagsOf (base, state()) : base;
}

// A shorthand for components' createAccessibilityHandler overrides; it passes no extra interfaces.
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<PressHandler> (component, role, std::move (press), std::move (state));
}

void announceValueChange (juce::Component& component)
{
    // A component with no handler yet is skipped without an event.
    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
} // namespace strake
