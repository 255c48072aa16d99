#pragma once

#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

namespace tulo
{
/** One bank of eight pads: the bank node, one parameter object per pad slot and the bank's
    multi mode. The audio thread may read the pads and the multi mode through the pointers
    it is handed; the owner retires a replaced bank instead of deleting it at once. */
class BankPads
{
public:
    static constexpr int numPads = tulo::padsPerBank;

    /** Writes `bankIndex` on the node and builds the pads and the multi mode over it. */
    BankPads (juce::ValueTree&& bankTree, int bankIndex);

    /** Gives the node eight pad children if it has fewer, and builds a new parameter object
        over each of its first eight children (replacing, and deleting, any built before). */
    void ensurePads();

    /** Makes a replaced bank inert: its pads and multi mode stop listening and let go of
        their nodes, keeping their last values for readers that still hold them, and write
        nothing from here on. */
    void detachFromTree();

    /** Any thread: the pad of a slot 0..7 (not range-checked). */
    PadParameters* pad (int slot) const noexcept { return pads[static_cast<std::size_t> (slot)].get(); }

    /** Any thread. */
    BankMultiMode* getMultiMode() const noexcept { return multiMode.get(); }

    int getBankIndex() const noexcept { return bankIndex; }
    const juce::ValueTree& getTree() const noexcept { return bankTree; }

private:
    juce::ValueTree bankTree;
    const int bankIndex;
    bool detached = false;
    std::array<std::unique_ptr<PadParameters>, numPads> pads;
    std::unique_ptr<BankMultiMode> multiMode; // declared last, so destroyed before the pads

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankPads)
};
} // namespace tulo
