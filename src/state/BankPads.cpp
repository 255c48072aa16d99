/*
 * Builds a bank's pads and multi mode over one shared tree node, pads first so that they take the
 * leading children, and later cuts both loose from it.
 */
#include "state/BankPads.h"

#include "state/Identifiers.h"

namespace tulo
{
BankPads::BankPads (juce::ValueTree&& tree, int index)
    : bankTree (std::move (tree)),
      bankIndex (index)
{
    bankTree.setProperty (ids::bankIndex, bankIndex, nullptr);
    ensurePads();
    multiMode = std::make_unique<BankMultiMode> (bankTree, bankIndex);
}

void BankPads::ensurePads()
{
    if (detached)
        return;

    while (bankTree.getNumChildren() < numPads)
        bankTree.appendChild (juce::ValueTree (ids::pad), nullptr);

    // The last argument numbers pads from 1 across banks: bank 2, slot 3 gives 2 * 8 + 3 + 1 = 20.
    for (int slot = 0; slot < numPads; ++slot)
        pads[static_cast<std::size_t> (slot)] = std::make_unique<PadParameters> (bankTree.getChild (slot),
                                                                                 slot,
                                                                                 bankIndex * numPads + slot + 1);
}

void BankPads::detachFromTree()
{
    multiMode->detachFromTree();

    for (auto& pad : pads)
        pad->detachFromTree();

    bankTree = {};
    detached = true;
}
} // namespace tulo
