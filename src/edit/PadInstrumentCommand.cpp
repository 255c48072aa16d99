/*
 * Undoes and redoes a change of a pad's hosted instrument by sending the old or the new tree, with
 * its matching trigger mode, through one shared apply. The instrument goes through the controller,
 * while the trigger mode is set on the pad's parameters directly.
 */
#include "edit/PadInstrumentCommand.h"

#include "edit/IPadInstrumentApplier.h"
#include "edit/PadAddress.h"
#include "state/PadParameters.h"

namespace tulo
{
PadInstrumentCommand::PadInstrumentCommand (IPadInstrumentApplier* applier,
                                            IPadManager* pads,
                                            int padIndex,
                                            juce::ValueTree oldTree,
                                            juce::ValueTree newTree,
                                            std::optional<int> oldMode,
                                            std::optional<int> newMode)
    : controller (applier),
      padManager (pads),
      pad (padIndex),
      oldInstrument (std::move (oldTree)),
      newInstrument (std::move (newTree)),
      oldTriggerMode (oldMode),
      newTriggerMode (newMode)
{
}

bool PadInstrumentCommand::apply (const juce::ValueTree& instrument, std::optional<int> triggerMode)
{
    if (controller != nullptr)
        controller->applyInstrumentState (pad, instrument);

    // An empty optional leaves the pad's present mode alone, and a pad that cannot be resolved
    // skips only this step.
    if (triggerMode.has_value())
        if (auto* parameters = PadAddress::ofPad (pad).resolve (padManager))
            parameters->setTriggerMode (*triggerMode);

    // Success does not depend on either step having run, so the UndoManager keeps its history.
    return true;
}

bool PadInstrumentCommand::perform() { return apply (newInstrument, newTriggerMode); }
bool PadInstrumentCommand::undo() { return apply (oldInstrument, oldTriggerMode); }
} // namespace tulo
