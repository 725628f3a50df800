/*
 * Stores a component's help text both as a property and as its accessibility description, and
 * looks it up by walking from a component up through its parents.
 */
#include "strake/editor/Help.h"

namespace strake
{
void setHelp (juce::Component& component, const juce::String& text)
{
    component.getProperties().set (helpProperty, text);
    component.setDescription (text);
}

juce::String findHelp (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (helpProperty))
            return value->toString();
    return {};
}
} // namespace strake
