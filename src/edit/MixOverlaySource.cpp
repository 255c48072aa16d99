/*
 * Gathers the strips and effect chains of the mixes a song's steps refer to and hands them to the
 * host for its overlay. collectRecords() only reads the steps and the pool; rebuild() passes its
 * result on with the same rate and block size. A mix with neither chain entries nor strip values
 * of its own gets no record.
 */
#include "edit/MixOverlaySource.h"

#include "edit/MixSnapshot.h"
#include "effects/EffectCatalogue.h"
#include "engine/mix/EffectChainHost.h"
#include "state/Identifiers.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/SongStepList.h"

#include <set>

namespace tulo::mixOverlaySource
{
namespace
{
    bool holdsHostedPlugin (const juce::ValueTree& chain)
    {
        for (const auto& slot : chain)
            if (slot.hasType (ids::effectSlot) && effectCatalogue::typeForKey (slot[ids::effectType].toString()) == EffectType::hostedPlugin)
                return true;
        return false;
    }
} // namespace

std::vector<OverlayRecord> collectRecords (const SongStepList& steps, const MixesModel& mixes, double sampleRate, int maxBlock)
{
    std::vector<OverlayRecord> records;
    // The negated comparison turns away a NaN rate as well.
    if (! (sampleRate > 0.0) || maxBlock <= 0)
        return records;

    // A set gives each mix one record, in ascending order of identity: steps with 5, 2 and 5 give
    // 2, then 5.
    std::set<int> selected;
    for (int position = 0; position < steps.stepCount(); ++position)
        if (const auto mixRef = steps.getStep (position).mixRef)
            selected.insert (*mixRef);

    for (const auto mixId : selected)
    {
        const auto node = mixes.findMix (mixId);
        if (! node.isValid())
            continue;

        const MixModel mix (node);
        OverlayRecord record;
        record.mixId = mixId;
        record.strips = EffectChainHost::readMixStrips (mix);
        for (const auto& stored : mixSnapshot::readEntries (node))
        {
            OverlayChainEntry entry;
            entry.kind = stored.targetKind;
            entry.index = stored.index;
            entry.chain = mixSnapshot::makeEntry (stored.targetKind, stored.index, stored.slots);
            entry.hosted = holdsHostedPlugin (entry.chain);
            record.entries.push_back (std::move (entry));
        }

        if (! record.entries.empty() || record.strips.fromMix[(size_t) MixStripTable::anyFlag])
            records.push_back (std::move (record));
    }
    return records;
}

bool rebuild (EffectChainHost& host, const SongStepList& steps, const MixesModel& mixes, double sampleRate, int maxBlock)
{
    // An empty list is passed on too, so the host is called even when no step selects a mix.
    return host.rebuildOverlay (collectRecords (steps, mixes, sampleRate, maxBlock), sampleRate, maxBlock);
}
} // namespace tulo::mixOverlaySource
