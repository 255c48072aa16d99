#include "StandaloneMenuBar.h"

StandaloneMenuBar::StandaloneMenuBar (juce::MenuBarModel* modelToUse) : juce::MenuBarComponent (modelToUse) {}

int StandaloneMenuBar::itemAt (juce::Point<int> position) const
{
    // The items are the bar's children, in the model's order.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (getChildComponent (i)->getBounds().contains (position))
            return i;
    return -1;
}

void StandaloneMenuBar::mouseDown (const juce::MouseEvent& e)
{
    // While a menu is open the bar hears every press on the desktop, the press that opened it
    // too, once more: any other is the user's answer to the menu.
    if (e.eventTime != pressedTime)
    {
        const auto onBar = e.eventComponent == this || isParentOf (e.eventComponent);
        pressedSince = ! onBar || juce::Component::getNumCurrentlyModalComponents() > 0;
        if (! pressedSince)
        {
            pressedItem = itemAt (e.getEventRelativeTo (this).getPosition());
            pressedAt = juce::Time::getMillisecondCounter();
            pressedTime = e.eventTime;
        }
    }
    juce::MenuBarComponent::mouseDown (e);
}

void StandaloneMenuBar::handleCommandMessage (int commandId)
{
    juce::MenuBarComponent::handleCommandMessage (commandId);

    // A choice, another menu opened from the bar, a press of the user's or time enough for the
    // user to have closed it leave the menu closed.
    const auto item = std::exchange (pressedItem, -1);
    if (commandId != 0 || item < 0 || pressedSince || juce::Component::getNumCurrentlyModalComponents() > 0
        || juce::Time::getMillisecondCounter() - pressedAt > reopenWithinMs || ! isShowing())
        return;
    showMenu (item);
}
