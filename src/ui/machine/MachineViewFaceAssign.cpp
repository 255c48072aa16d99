/*
 * Hands shared project objects to the face: one MIDI assign controller goes to the bottom half and
 * four parts of the top, and the project's metadata goes to the master control.
 */
#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"

void MachineView::setFaceAssignController (tulo::MidiAssignController* controller)
{
    if (faceplate == nullptr)
        return;
    auto& top = faceplate->getTop();
    faceplate->getBottom().setAssignController (controller);
    top.getPerformance().setAssignController (controller);
    top.getMainMenus().setMidiAssignController (controller);
    top.getMasterControl().setMidiAssignController (controller);
    top.getProgramming().setMidiAssignController (controller);
}

void MachineView::watchProjectMetadata()
{
    // getChildWithName gives an invalid tree when the state has no metadata child.
    if (auto* panel = getMasterControl())
        panel->watchProjectMetadata (processor.getProjectState().getChildWithName (tulo::ids::metadata));
}
