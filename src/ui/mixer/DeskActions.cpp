/*
 * Picks the pad slot's positional address when the controller is null or has that slot registered,
 * whichever pad the slot drives; otherwise the pad's own address.
 */
#include "ui/mixer/DeskActions.h"

#include "edit/MidiAssignController.h"

namespace tulo
{
ControlAddress DeskActions::padTargetDescriptor (const MidiAssignController* controller, int slot, int pad)
{
    const auto positional = ControlAddress::makePositional (SurfaceFamily::pad, slot);
    if (controller == nullptr || controller->isRegistered (positional))
        return positional;
    return ControlAddress::makeNamed (controlIds::padId (pad), "pad");
}
} // namespace tulo
