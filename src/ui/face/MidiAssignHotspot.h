#pragma once

#include "edit/MidiAssignController.h"
#include "midi/ControlAddress.h"

namespace tulo
{
/** Ties one on-screen control to the assign controller and to the target it is registered as.
    The control calls these from its mouse handlers and its paint while assign mode is on; with
    no controller, or assign mode off, they report false and change nothing. Message thread. */
struct MidiAssignHotspot
{
    MidiAssignHotspot() = default;

    /** Binding states handed to drawMidiAssignOverlay. */
    enum State
    {
        unbound = 0,
        bound = 1,
        learning = 2
    };

    /** The primary action (left press, double click): true when the control must swallow the
        event. Arms MIDI learn for the target, or maps a waiting macro to it. */
    bool isActive() const;

    /** The secondary action (right press, touch long press): clears the target's bindings and
        any pending learn. The caller swallows the event whatever this returns; true only when
        a binding was cleared or a macro is in progress. */
    bool onClick() const;

    int bindingState() const;

    /** Whether the controller is present and in assign mode. */
    bool isAssignMode() const noexcept { return controller != nullptr && controller->isAssignMode(); }

    /** Points the hotspot at another controller and target, moving `listener` from the old
        controller's listeners to the new one's. */
    void retarget (MidiAssignController::Listener& listener, MidiAssignController* newController, ControlAddress newTarget);

    /** What the overlay writes over the control: the target's bindings, "no target yet" while
        nothing registered it, empty without a controller. */
    juce::String describe() const;

    MidiAssignController* controller = nullptr;
    ControlAddress target;
};
} // namespace tulo
