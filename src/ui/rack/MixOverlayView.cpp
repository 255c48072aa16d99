/*
 * Looks up the applied mix's entry for one rack target and keeps its name and chain. The new
 * result is worked out in full before it is compared with the kept one, so the return value tells
 * the caller whether to rebuild.
 */
#include "ui/rack/MixOverlayView.h"

#include "edit/MixSnapshot.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"

namespace tulo
{
bool MixOverlayView::select (int newMixId, const MixesModel& mixes, int newTargetKind, int newTargetIndex)
{
    if (newMixId < 0)
    {
        if (! active)
            return false;
        active = false;
        mixId = -1;
        found = false;
        mixName = {};
        chain = {};
        return true;
    }

    bool newFound = false;
    juce::String newName;
    // Starting from an entry without slots gives a chain node even when the mix is gone or has no
    // entry for the target.
    auto newChain = mixSnapshot::makeEntry (newTargetKind, newTargetIndex, {});
    if (const auto mix = mixes.findMix (newMixId); mix.isValid())
    {
        newName = mix[ids::mixName].toString();
        for (const auto& entry : mixSnapshot::readEntries (mix))
        {
            if (entry.targetKind == newTargetKind && entry.index == newTargetIndex)
            {
                newChain = mixSnapshot::makeEntry (newTargetKind, newTargetIndex, entry.slots);
                newFound = true;
                break;
            }
        }
    }

    // ValueTree's == only tells whether both refer to the same node, so the contents are compared
    // as well.
    if (active && mixId == newMixId && targetIndex == newTargetIndex && targetKind == newTargetKind && found == newFound
        && mixName == newName && (chain == newChain || chain.isEquivalentTo (newChain)))
        return false;

    active = true;
    mixId = newMixId;
    targetKind = newTargetKind;
    targetIndex = newTargetIndex;
    found = newFound;
    mixName = newName;
    chain = newChain;
    return true;
}
} // namespace tulo
