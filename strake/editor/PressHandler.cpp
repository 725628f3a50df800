#include "strake/editor/PressHandler.h"

namespace strake
{
namespace
{
class PressOnlyHandler final : public juce::AccessibilityHandler
{
public:
    PressOnlyHandler (juce::Component& wrapped, juce::AccessibilityRole wrappedRole, std::function<void()> press,
                      std::function<juce::AccessibleState()> stateGetter)
        : juce::AccessibilityHandler (wrapped, wrappedRole,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press))),
          state (std::move (stateGetter))
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        return state ? state() : juce::AccessibilityHandler::getCurrentState();
    }

private:
    std::function<juce::AccessibleState()> state;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component, juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<PressOnlyHandler> (component, role, std::move (press), std::move (state));
}
} // namespace strake
