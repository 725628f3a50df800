/*
 * Passes every desktop-wide mouse press to one callback along with the pressed component.
 * setRegistered adds or removes the listener only when its state changes, and the destructor
 * unregisters it so the desktop keeps no pointer to a destroyed watcher.
 */
#include "strake/editor/OutsideClickWatcher.h"

namespace strake
{
OutsideClickWatcher::OutsideClickWatcher (std::function<void (juce::Component*)> onClick) : callback (std::move (onClick)) {}

OutsideClickWatcher::~OutsideClickWatcher()
{
    setRegistered (false);
}

void OutsideClickWatcher::setRegistered (bool shouldListen)
{
    if (shouldListen == registered)
        return;
    registered = shouldListen;
    if (registered)
        juce::Desktop::getInstance().addGlobalMouseListener (this);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void OutsideClickWatcher::mouseDown (const juce::MouseEvent& e)
{
    callback (e.eventComponent);
}
} // namespace strake
