#include "edit/PadInstrumentCommand.h"

#include "edit/IPadInstrumentApplier.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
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

    if (triggerMode.has_value() && padManager != nullptr && pad >= 0 && pad < numPads)
        if (auto* parameters = padManager->getPadParametersByIndex (pad))
            parameters->setTriggerMode (*triggerMode);

    return true;
}

bool PadInstrumentCommand::perform() { return apply (newInstrument, newTriggerMode); }
bool PadInstrumentCommand::undo() { return apply (oldInstrument, oldTriggerMode); }
} // namespace tulo
