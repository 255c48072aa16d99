/*
 * Empties whole banks of pads and restores them from copies taken when the command is built. Both
 * directions cut the sounding voices first, edit the project tree, then have the pad manager,
 * routing and mix follow it. Hosted instruments and live effect chains need extra calls of their
 * own: perform clears them before the tree is wiped, and undo brings them back after the pads have
 * been rebuilt.
 */
#include "edit/ClearBankCommand.h"

#include "edit/ChainTrees.h"
#include "edit/IPadInstrumentApplier.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"

namespace tulo
{
namespace
{
    // Lower bound for the size reported to the undo manager, so that clearing an almost empty bank
    // still has a cost.
    constexpr int minimumSize = 512;

    bool validBank (int bank) noexcept { return bank >= 0 && bank < numBanks; }

    /** The pad node of a bank's slot, as the pad manager finds it: by position. */
    juce::ValueTree slotNode (const juce::ValueTree& bank, int slot)
    {
        return slot < bank.getNumChildren() ? bank.getChild (slot) : juce::ValueTree();
    }
} // namespace

// The copies are made here and not in perform, so the command must be built while the banks still
// hold what undo should restore. A bank without a tree gets an invalid entry, which keeps both
// lists aligned by position.
ClearBankCommand::ClearBankCommand (PluginProcessor& owner, std::vector<int> bankList) : processor (owner), banks (std::move (bankList))
{
    juce::int64 size = 0;
    for (const auto bank : banks)
    {
        const auto tree = bankTree (bank);
        savedBanks.push_back (tree.isValid() ? tree.createCopy() : juce::ValueTree());
        if (tree.isValid())
            size += tree.toXmlString().length();
    }
    // The size is the length of the banks' XML in characters, held between 512 and the largest
    // int: 200 characters count as 512.
    sizeInUnits = (int) juce::jlimit ((juce::int64) minimumSize, (juce::int64) std::numeric_limits<int>::max(), size);
}

juce::String ClearBankCommand::labelFor (const std::vector<int>& banks)
{
    // Only a single valid bank gets its letter, so bank 2 reads "Clear Bank C"; any other list has
    // the general label.
    if (banks.size() == 1 && validBank (banks.front()))
        return "Clear Bank " + juce::String::charToString ((juce::juce_wchar) ('A' + banks.front()));
    return "Clear All Banks";
}

juce::ValueTree ClearBankCommand::bankTree (int bank) const
{
    if (! validBank (bank))
        return {};
    const auto pads = processor.getProjectState().getChildWithName (ids::pads);
    return bank < pads.getNumChildren() ? pads.getChild (bank) : juce::ValueTree();
}

void ClearBankCommand::cutVoices()
{
    // Pad numbers run on across the banks: with 8 pads each, slot 3 of bank 2 is pad 19.
    for (const auto bank : banks)
        if (validBank (bank))
            for (int slot = 0; slot < padsPerBank; ++slot)
                processor.getAudioEngine().cutPadFromEditor (bank * padsPerBank + slot);
}

void ClearBankCommand::refresh()
{
    // The pads are rebuilt from the tree first, so that routing and mix work from the new pad
    // values.
    processor.getPadManager().rebuildBanks (banks);
    processor.applyChannelRouting();
    processor.pushMixSnapshot (false);
}

bool ClearBankCommand::perform()
{
    cutVoices();

    for (const auto bank : banks)
    {
        const auto tree = bankTree (bank);
        if (! tree.isValid())
            continue;

        for (int slot = 0; slot < padsPerBank; ++slot)
        {
            const auto pad = bank * padsPerBank + slot;
            const auto node = slotNode (tree, slot);
            // The pad's node tells whether there is an instrument or a chain to clear, so this
            // pass must come before the wipe below.
            if (node.getChildWithName (ids::padInstrument).isValid() && instrumentApplier != nullptr)
                instrumentApplier->applyInstrumentState (pad, {});
            if (node.getChildWithName (ids::effectChain).isValid() && chainTrees != nullptr)
                chainTrees->replaceChainTree (ChainTrees::padKind, pad, {});
        }
    }

    for (const auto bank : banks)
        if (auto tree = bankTree (bank); tree.isValid())
        {
            // The bank node itself stays, because banks are found by their position under `pads`;
            // removing it would shift the later ones.
            tree.removeAllChildren (nullptr);
            tree.removeAllProperties (nullptr);
        }

    refresh();
    return true;
}

bool ClearBankCommand::undo()
{
    cutVoices();

    for (size_t i = 0; i < banks.size(); ++i)
    {
        auto tree = bankTree (banks[i]);
        if (! tree.isValid())
            continue;

        // Cleared first, so the properties come back in their saved order.
        tree.removeAllProperties (nullptr);
        // The children are copied in, so the saved bank stays intact for another undo after a
        // redo.
        tree.copyPropertiesAndChildrenFrom (savedBanks[i], nullptr);
    }

    // Must come before the loop below: chains are reached through the pad manager, which has to
    // know the restored pads first.
    refresh();

    for (size_t i = 0; i < banks.size(); ++i)
    {
        const auto& saved = savedBanks[i];
        if (! saved.isValid() || ! validBank (banks[i]))
            continue;

        for (int slot = 0; slot < padsPerBank && slot < saved.getNumChildren(); ++slot)
        {
            const auto pad = banks[i] * padsPerBank + slot;
            const auto node = saved.getChild (slot);
            // The applier and the chains are given copies, so the saved bank is not shared with
            // them.
            if (const auto instrument = node.getChildWithName (ids::padInstrument); instrument.isValid() && instrumentApplier != nullptr)
                instrumentApplier->applyInstrumentState (pad, instrument.createCopy());
            if (const auto chain = node.getChildWithName (ids::effectChain); chain.isValid() && chainTrees != nullptr)
                chainTrees->replaceChainTree (ChainTrees::padKind, pad, chain.createCopy());
        }
    }
    return true;
}
} // namespace tulo
