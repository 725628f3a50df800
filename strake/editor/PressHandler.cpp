#include "strake/editor/PressHandler.h"

#include <utility>

namespace strake
{
namespace
{
juce::AccessibleState withFlagsOf (juce::AccessibleState base, const juce::AccessibleState& extra)
{
    using Test = bool (juce::AccessibleState::*)() const noexcept;
    using Add = juce::AccessibleState (juce::AccessibleState::*)() const noexcept;
    static constexpr std::pair<Test, Add> flags[] {
        { &juce::AccessibleState::isCheckable, &juce::AccessibleState::withCheckable },
        { &juce::AccessibleState::isChecked, &juce::AccessibleState::withChecked },
        { &juce::AccessibleState::isCollapsed, &juce::AccessibleState::withCollapsed },
        { &juce::AccessibleState::isExpandable, &juce::AccessibleState::withExpandable },
        { &juce::AccessibleState::isExpanded, &juce::AccessibleState::withExpanded },
        { &juce::AccessibleState::isSelectable, &juce::AccessibleState::withSelectable },
        { &juce::AccessibleState::isSelected, &juce::AccessibleState::withSelected },
        { &juce::AccessibleState::isIgnored, &juce::AccessibleState::withIgnored },
    };
    for (const auto& [isSet, add] : flags)
        if ((extra.*isSet)())
            base = (base.*add)();
    return base;
}
} // namespace

PressHandler::PressHandler (juce::Component& component, juce::AccessibilityRole role, std::function<void()> press,
                            std::function<juce::AccessibleState()> stateGetter, Interfaces interfaces)
    : juce::AccessibilityHandler (component, role,
                                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)),
                                  std::move (interfaces)),
      state (std::move (stateGetter))
{
}

juce::AccessibleState PressHandler::getCurrentState() const
{
    const auto base = juce::AccessibilityHandler::getCurrentState();
    return state ? withFlagsOf (base, state()) : base;
}

std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<PressHandler> (component, role, std::move (press), std::move (state));
}

void announceValueChange (juce::Component& component)
{
    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
} // namespace strake
