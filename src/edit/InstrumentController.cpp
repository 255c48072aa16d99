/*
 * Keeps each pad's instrument subtree and the engine's instrument in step. Setting and clearing
 * build a command from copies of the old and new subtree and run it through the history, while
 * applyInstrumentState() is the step that writes a subtree and rebuilds that pad. In the other
 * direction, captureInstrumentStates() reads the plug-in states back into the tree. Edits made
 * directly here pass no undo manager, so they add no undo step.
 */
#include "edit/InstrumentController.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadInstrumentCommand.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedPluginState.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
InstrumentController::InstrumentController (IPadManager& pads, AudioEngine& audioEngine, EditHistory& editHistory)
    : padManager (pads), engine (audioEngine), history (editHistory)
{
    applyAllToEngine();
}

// Gives an invalid tree when the pad has no parameters. Looking up a child of an invalid tree
// gives an invalid tree again, so callers can chain the lookup without a check.
juce::ValueTree InstrumentController::padNode (int pad) const
{
    if (const auto* parameters = PadAddress::ofPad (pad).resolve (&padManager))
        return parameters->getTree();
    return {};
}

void InstrumentController::applyInstrumentState (int pad, const juce::ValueTree& instrument)
{
    auto node = padNode (pad);
    if (! node.isValid())
        return;

    auto child = node.getChildWithName (ids::padInstrument);
    if (instrument.isValid())
    {
        if (! child.isValid())
        {
            child = juce::ValueTree (ids::padInstrument);
            node.appendChild (child, nullptr);
        }
        // Copies deeply, so the caller's tree shares no nodes with the project and can be applied
        // again later.
        child.copyPropertiesAndChildrenFrom (instrument, nullptr);
    }
    else if (child.isValid())
    {
        node.removeChild (child, nullptr);
    }

    // Looked up afresh because the child may just have been created or removed; after a removal
    // the host is handed an invalid tree.
    engine.instrumentHost().rebuildPad (pad, node.getChildWithName (ids::padInstrument));
}

bool InstrumentController::isInstrument (const juce::PluginDescription& description)
{
    // The identifier prefix lets in generator Audio Units whose description does not carry the
    // instrument flag.
    return description.isInstrument || description.fileOrIdentifier.startsWith ("AudioUnit:Generators/");
}

juce::String InstrumentController::labelFor (const juce::PluginDescription& description)
{
    return "Set Instrument " + (description.name.isEmpty() ? juce::String ("Plugin") : description.name);
}

bool InstrumentController::setInstrument (int pad, const juce::PluginDescription& description)
{
    if (! validPad (pad) || ! isInstrument (description))
        return false;

    // A pad that is still loading a sample would end up holding both once the load lands.
    auto* parameters = padManager.getPadParametersByIndex (pad);
    if (parameters == nullptr || parameters->getSampleId().isNotEmpty() || parameters->getLiveSnapshot().loading)
        return false;

    const auto current = parameters->getTree().getChildWithName (ids::padInstrument);
    // A copy, because the live child is overwritten in place when the new instrument is applied,
    // and the undo state would change with it.
    const auto oldInstrument = current.isValid() ? current.createCopy() : juce::ValueTree();

    // Both stay empty when one instrument replaces another, so the trigger mode chosen for the pad
    // since then is not part of the step.
    std::optional<int> oldTriggerMode;
    std::optional<int> newTriggerMode;
    if (! oldInstrument.isValid())
    {
        oldTriggerMode = parameters->getLiveSnapshot().triggerMode.get();
        newTriggerMode = 1; // gate: an instrument pad plays while it is held
    }

    juce::ValueTree newInstrument (ids::padInstrument);
    // The root note survives a change of plug-in: a pad set to 48 keeps 48, while a pad without an
    // instrument starts at 60.
    newInstrument.setProperty (ids::rootNote,
                               oldInstrument.isValid() ? oldInstrument.getProperty (ids::rootNote, defaultRootNote) : juce::var (defaultRootNote),
                               nullptr);
    hosted::writeHostedPluginState (newInstrument, description);

    history.perform (new PadInstrumentCommand (this, &padManager, pad, oldInstrument, newInstrument, oldTriggerMode, newTriggerMode),
                     pad,
                     labelFor (description));
    return true;
}

bool InstrumentController::clearInstrument (int pad)
{
    if (! hasInstrumentState (pad))
        return false;

    const auto current = padNode (pad).getChildWithName (ids::padInstrument);
    // The empty new tree stands for no instrument, and the empty trigger modes leave the mode out
    // of this step.
    history.perform (new PadInstrumentCommand (this, &padManager, pad, current.createCopy(), {}, std::nullopt, std::nullopt),
                     pad,
                     "Clear Instrument");
    return true;
}

bool InstrumentController::assignInstrumentById (const juce::KnownPluginList& list, int pad, const juce::String& identifier)
{
    if (identifier.isEmpty())
        return false;

    const auto description = list.getTypeForIdentifierString (identifier);
    if (description == nullptr || hasInstrumentState (pad))
        return false;

    return setInstrument (pad, *description);
}

bool InstrumentController::hasInstrumentState (int pad) const
{
    return padNode (pad).getChildWithName (ids::padInstrument).isValid();
}

// Pads without an instrument child are passed on too, with an invalid tree, so that the engine
// hears about all pads and not only the filled ones.
void InstrumentController::applyAllToEngine()
{
    for (int pad = 0; pad < numPads; ++pad)
        engine.instrumentHost().rebuildPad (pad, padNode (pad).getChildWithName (ids::padInstrument));
}

void InstrumentController::captureInstrumentStates()
{
    auto& host = engine.instrumentHost();
    for (int pad = 0; pad < numPads; ++pad)
    {
        auto child = padNode (pad).getChildWithName (ids::padInstrument);
        auto* instrument = host.ownedInstrument (pad);
        // Needs both sides: a child to write into and an instrument in the engine to read from.
        if (! child.isValid() || instrument == nullptr)
            continue;

        juce::MemoryBlock state;
        // A loaded plug-in is asked for its present state; without one, the bytes the instrument
        // kept are written back, so saving does not lose them.
        if (auto* plugin = instrument->pluginInstance())
            plugin->getStateInformation (state);
        else
            state = instrument->keptState();

        // An empty block would wipe a state stored earlier, so it is not written.
        if (state.getSize() > 0)
            child.setProperty (ids::opaqueState, state.toBase64Encoding(), nullptr);
    }
}
} // namespace tulo
