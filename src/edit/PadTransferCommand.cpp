/*
 * Copies one pad onto another or swaps two, as an undoable step. Both pads are captured once, when
 * the command is built, as a parameter snapshot plus a plain copy of the tree's properties.
 * Perform writes the snapshots crosswise, and undo writes them back to their own pads and then
 * evens out the properties. The factories check the pads first and return null when the transfer
 * is not allowed; perform and undo check again, since a pad may have started loading in between.
 */
#include "edit/PadTransferCommand.h"

#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <juce_events/juce_events.h>

namespace tulo
{
namespace
{
    // Copies properties only, no child trees. The copy is detached, so later changes to the pad do
    // not reach it.
    juce::ValueTree propertiesOf (const PadParameters& pad)
    {
        juce::ValueTree copy (pad.getTree().getType());
        copy.copyPropertiesFrom (pad.getTree(), nullptr);
        return copy;
    }

    /** A snapshot writes every value it carries, so a pad that lacked a property (a fresh
        pad has no turntable or input-gain values) would gain it; this takes such extras
        away again. */
    void restoreProperties (PadParameters& pad, const juce::ValueTree& saved)
    {
        auto node = pad.getTree();
        node.copyPropertiesFrom (saved, nullptr);
    }
} // namespace

// Dereferences both pads without a test; the constructor is private so that create can run
// canTransfer before it.
PadTransferCommand::PadTransferCommand (IPadManager* pads, int transferMode, int source, int destination)
    : padManager (pads), mode (transferMode), a (source), b (destination)
{
    snapshotA = PadParameterSnapshot::capture (*padManager->getPadParametersByIndex (a));
    snapshotB = PadParameterSnapshot::capture (*padManager->getPadParametersByIndex (b));
    propertiesA = propertiesOf (*padManager->getPadParametersByIndex (a));
    propertiesB = propertiesOf (*padManager->getPadParametersByIndex (b));
}

bool PadTransferCommand::canMove (IPadManager* padManager, int a, int b, bool checkInstruments)
{
    // Asks for the message manager without creating one, so with none present the answer is simply
    // no.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (padManager == nullptr || messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return false;

    if (a < 0 || a >= numPads || b < 0 || b >= numPads || a == b)
        return false;

    for (const auto index : { a, b })
    {
        const auto* pad = padManager->getPadParametersByIndex (index);
        if (pad == nullptr || pad->getLiveSnapshot().loading)
            return false;
        // Only creation looks for instruments. Perform and undo pass false, so an instrument added
        // later does not block them.
        if (checkInstruments && pad->getTree().getChildWithName (ids::padInstrument).isValid())
            return false;
    }
    return true;
}

bool PadTransferCommand::canTransfer (IPadManager* padManager, int a, int b) { return canMove (padManager, a, b, true); }

std::unique_ptr<PadTransferCommand> PadTransferCommand::create (IPadManager* padManager, int mode, int a, int b)
{
    if (! canTransfer (padManager, a, b))
        return nullptr;
    return std::unique_ptr<PadTransferCommand> (new PadTransferCommand (padManager, mode, a, b));
}

std::unique_ptr<PadTransferCommand> PadTransferCommand::createCopy (IPadManager* padManager, int a, int b)
{
    return create (padManager, copy, a, b);
}

std::unique_ptr<PadTransferCommand> PadTransferCommand::createSwap (IPadManager* padManager, int a, int b)
{
    return create (padManager, swap, a, b);
}

juce::String PadTransferCommand::labelFor (int transferMode) { return transferMode == swap ? "Swap Pads" : "Copy Pad"; }

bool PadTransferCommand::perform()
{
    if (! canMove (padManager, a, b, false))
        return false;

    // Both snapshots predate the transfer, so overwriting a first loses nothing: b still receives
    // a's old values.
    if (mode == swap)
        snapshotB.applyTo (*padManager->getPadParametersByIndex (a), false);
    snapshotA.applyTo (*padManager->getPadParametersByIndex (b), false);
    return true;
}

juce::String PadTransferCommand::busyReason() const
{
    for (const auto index : { a, b })
        if (const auto* pad = padManager != nullptr ? padManager->getPadParametersByIndex (index) : nullptr)
            if (pad->getLiveSnapshot().loading)
                return "pad busy";
    return {};
}

bool PadTransferCommand::undo()
{
    if (! canMove (padManager, a, b, false))
        return false;

    // A copy never wrote to a, so its undo leaves a alone and restores b only.
    if (mode == swap)
    {
        auto& padA = *padManager->getPadParametersByIndex (a);
        snapshotA.applyTo (padA, false);
        // Must follow applyTo, which would otherwise put the extra properties back.
        restoreProperties (padA, propertiesA);
    }
    auto& padB = *padManager->getPadParametersByIndex (b);
    snapshotB.applyTo (padB, false);
    restoreProperties (padB, propertiesB);
    return true;
}
} // namespace tulo
