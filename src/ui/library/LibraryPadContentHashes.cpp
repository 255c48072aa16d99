/*
 * Queues pads whose library sample may still lack a content hash and copies the hash to the pad
 * once the store has it. An assignment replaces the pad's older entry and reconciles at once;
 * later calls of reconcilePadContentHashes settle what still waits.
 */
#include "ui/library/LibraryPadContentHashes.h"

#include "library/LibraryStore.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

#include <algorithm>

namespace tulo
{
LibraryPadContentHashes::LibraryPadContentHashes (library::LibraryStore* libraryStore, IPadManager& padManager)
    : store (libraryStore), pads (padManager)
{
}

void LibraryPadContentHashes::onPadSampleAssigned (int pad, int64_t sampleId, juce::String padSampleId)
{
    if (pad < 0 || sampleId < 0)
        return;
    pending.erase (std::remove_if (pending.begin(), pending.end(), [pad] (const PendingPadHash& entry)
                                   { return entry.pad == pad; }),
                   pending.end());
    pending.push_back ({ pad, sampleId, std::move (padSampleId) });
    reconcilePadContentHashes();
}

void LibraryPadContentHashes::reconcilePadContentHashes()
{
    // Without a store the entries stay queued.
    if (pending.empty() || store == nullptr)
        return;
    std::vector<PendingPadHash> kept;
    for (const auto& entry : pending)
    {
        if (entry.pad >= numPads)
            continue;
        auto* parameters = pads.getPadParametersByIndex (entry.pad);
        const auto record = store->getRecord (entry.sampleId);
        // The pad must still hold the sample it was queued with, or it would get another sample's
        // hash.
        if (parameters == nullptr || ! record.has_value() || parameters->getSampleId() != entry.padSampleId)
            continue;
        if (record->hash.has_value())
            parameters->setPadContentHash (record->hash);
        else if (record->analysisStatus == "pending")
            kept.push_back (entry);
    }
    pending = std::move (kept);
}
} // namespace tulo
