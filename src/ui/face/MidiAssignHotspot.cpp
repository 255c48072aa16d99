/*
 * Decides for one control whether a press belongs to MIDI assign, and supplies the state and text
 * its overlay shows. Everything is asked of the controller on each call, so nothing here can go
 * stale.
 */
#include "ui/face/MidiAssignHotspot.h"

namespace tulo
{
bool MidiAssignHotspot::isActive() const
{
    if (! isAssignMode())
        return false;
    // While the macro banner closes, a stray second tap must neither learn nor fall through.
    if (controller->isClosing())
        return true;
    if (! controller->isRegistered (target))
        return false;
    // Not a mere query: this is the call that picks the target, so isActive belongs in press
    // handlers, not in paint.
    return controller->selectTarget (target);
}

bool MidiAssignHotspot::onClick() const
{
    if (! isAssignMode())
        return false;
    if (controller->getMacroSlot() > 0 || controller->isClosing())
        return true;
    if (! controller->isRegistered (target))
        return false;
    const auto cleared = controller->clearBindingsOf (target);
    controller->cancel();
    return cleared;
}

int MidiAssignHotspot::bindingState() const
{
    if (controller == nullptr)
        return unbound;
    // Tested first, so a target that already has a binding shows as learning while it is being
    // learned again.
    if (controller->isLearningTarget (target))
        return learning;
    if (controller->isRegistered (target))
        return controller->describeBindings (target) != "unbound" ? bound : unbound;
    return unbound;
}
void MidiAssignHotspot::retarget (MidiAssignController::Listener& listener, MidiAssignController* newController, ControlAddress newTarget)
{
    // With the same controller the listener stays registered as it is, and only the target
    // changes.
    if (controller != newController)
    {
        if (controller != nullptr)
            controller->removeListener (&listener);
        if (newController != nullptr)
            newController->addListener (&listener);
    }
    controller = newController;
    target = std::move (newTarget);
}

juce::String MidiAssignHotspot::describe() const
{
    if (controller == nullptr)
        return {};
    return controller->isRegistered (target) ? controller->describeBindings (target) : juce::String ("no target yet");
}

} // namespace tulo
