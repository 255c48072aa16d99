/*
 * Turns the effect chains stored as child nodes of a mix into plain entries, and a list of effect
 * slots back into a chain tree. Reading goes through the target parser and the range check, so
 * unknown, out-of-range and repeated targets are left out. The entries hold handles to the stored
 * slot nodes, while a built chain holds copies of them.
 */
#include "edit/MixSnapshot.h"

#include "effects/EffectCatalogue.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MixModel.h"

#include <algorithm>

namespace tulo::mixSnapshot
{
int parseTargetKind (const juce::String& text)
{
    if (text == mixFxTarget::pad)
        return 0;
    if (text == mixFxTarget::channel)
        return 1;
    if (text == mixFxTarget::master)
        return 2;
    return -1;
}

bool isValidTarget (int kind, int index)
{
    switch (kind)
    {
        case 0:
            return index >= 0 && index < numPads;
        case 1:
            return index >= 1 && index <= numGroups;
        case 2:
            return index == 0;
        default:
            return false;
    }
}

std::vector<MixFxEntry> readEntries (const juce::ValueTree& mix)
{
    std::vector<MixFxEntry> entries;
    for (const auto& node : mix)
    {
        // A missing index property would read as 0 and pass for pad 0 or the master, so such a
        // node is skipped.
        if (! node.hasType (ids::mixFx) || ! node.hasProperty (ids::index))
            continue;
        const auto kind = parseTargetKind (node[ids::fxTarget].toString());
        const auto index = static_cast<int> (node[ids::index]);
        if (! isValidTarget (kind, index))
            continue;
        const auto known = std::any_of (entries.begin(), entries.end(), [kind, index] (const MixFxEntry& e)
                                        { return e.targetKind == kind && e.index == index; });
        if (known)
            continue;

        MixFxEntry entry { kind, index, {} };
        for (const auto& slot : node)
            if (slot.hasType (ids::effectSlot))
                entry.slots.push_back (slot);
        entries.push_back (std::move (entry));
    }
    return entries;
}

juce::ValueTree makeEntry (int kind, int index, const std::vector<juce::ValueTree>& slots)
{
    juce::ValueTree chain (kind == 0 ? ids::effectChain : kind == 1 ? ids::channelChain
                                                                    : ids::masterEffects);
    // A channel chain carries its index; for a pad or master chain the argument is not stored.
    if (kind == 1)
        chain.setProperty (ids::channelIndex, index, nullptr);

    const auto reverb = effectCatalogue::keyFor (EffectType::reverb);
    for (const auto& slot : slots)
    {
        // A ValueTree node has one parent at most, and the wet setting below would otherwise be
        // written into the stored mix, so the slot is copied first.
        auto copy = slot.createCopy();
        if (copy[ids::effectType].toString() == reverb)
            copy.setProperty (ids::wetDry, 1.0, nullptr);
        chain.appendChild (copy, nullptr);
    }
    return chain;
}

bool hasEffectSlots (const juce::ValueTree& chain)
{
    return chain.getChildWithName (ids::effectSlot).isValid();
}
} // namespace tulo::mixSnapshot
