/*
 * Records checkpoints of the project and puts one back on request. A published History is const
 * and shared: changes made here build a new one and swap it in with setHistory, so whoever holds
 * the pointer from getHistory keeps a consistent list. The newest checkpoint sits at the front.
 * Restoring first records the present state, then rewrites a snapshot of it and reads that back
 * into the processor.
 */
#include "project/document/ProjectDocument.h"

#include "processor/PluginProcessor.h"
#include "project/format/ProjectSerializer.h"
#include "project/format/StateDefaults.h"
#include "project/format/StateTreeRepair.h"

namespace tulo::project
{
void ProjectDocument::captureSnapshot (ProjectBundle& bundle)
{
    const SnapshotGuard guard (*this);
    ProjectSerializer::capture (bundle, processor);
}

std::optional<juce::int32> ProjectDocument::takeCheckpoint (const juce::String& label)
{
    // Asking without creating means a call made with no message manager around does not bring one
    // into being; it just gets nullopt.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || ! messages->isThisTheMessageThread())
        return std::nullopt;
    if (busyReason().isNotEmpty())
        return std::nullopt;

    ProjectBundle snapshot;
    captureSnapshot (snapshot);
    return createCheckpoint (snapshot, label, true);
}

std::optional<juce::int32> ProjectDocument::createCheckpoint (const ProjectBundle& snapshot, const juce::String& label, bool skipIfSameLabel)
{
    const auto current = getHistory();
    Checkpoint built;
    std::map<juce::String, HistoryBlob> newBlobs;
    if (! buildCheckpoint (snapshot, label, isoTimestamp (juce::Time::getCurrentTime()), *current, &stateCache, blobCache, built, newBlobs).ok)
        return std::nullopt;

    auto added = History::withCheckpoint (*current, built, newBlobs, skipIfSameLabel);
    if (! added.has_value())
        return std::nullopt;

    std::set<juce::String> fresh;
    for (const auto& entry : newBlobs)
        fresh.insert (entry.first);
    // The byte budget may leave no room even for the new checkpoint. It counts as added only if it
    // is still at the front afterwards; otherwise nothing is published and the old history stays.
    auto trimmed = History::trimmedToBytes (*added, fresh, historyBudgetBytes);
    if (trimmed.checkpoints.empty() || trimmed.checkpoints.front()->id != built.id)
        return std::nullopt;

    // Cached blobs that no remaining checkpoint refers to go, so the cache does not outgrow the
    // trimmed history.
    const auto referenced = History::referencedBlobHashes (trimmed);
    for (auto it = blobCache.begin(); it != blobCache.end();)
        it = referenced.count (it->second.hash) > 0 ? std::next (it) : blobCache.erase (it);
    setHistory (std::make_shared<const History> (std::move (trimmed)));
    return built.id;
}

LoadResult ProjectDocument::restoreCheckpoint (juce::int32 id)
{
    if (const auto gate = checkRestoreAllowed(); ! gate.ok)
        return gate;

    // Holding this pointer keeps the checkpoint alive: createCheckpoint below may swap in a
    // trimmed history without it. It is also the list to go back to when the bundle is refused.
    const auto before = getHistory();
    const auto* checkpoint = before->findCheckpoint (id);
    if (checkpoint == nullptr)
        return LoadResult::failure ("No such checkpoint");
    if (before->missingAudio (*checkpoint))
        return LoadResult::failure ("Checkpoint audio\nmissing");

    ProjectBundle snapshot;
    captureSnapshot (snapshot);
    const auto added = createCheckpoint (snapshot, "Before restore", false);

    const auto rewritten = applyCheckpointToBundle (snapshot, *checkpoint, *before, getHistory(), [] (ProjectBundle& b)
                                                    { validateBundle (b); });
    if (! rewritten.ok)
    {
        if (added.has_value())
            setHistory (before);
        return rewritten;
    }
    // This is the last refusal that leaves the live project untouched, so the added entry is taken
    // back too. Once read has begun, a failure keeps the "Before restore" entry.
    if (const auto refusal = ProjectSerializer::checkReadable (snapshot); ! refusal.ok)
    {
        if (added.has_value())
            setHistory (before);
        return refusal;
    }

    restoring = true;
    ReadReport report;
    LoadResult result;
    {
        ApplyScope scope (*this);
        result = ProjectSerializer::read (snapshot, processor, &report, true, &processor.getProjectSwapGate());
        scope.setResult (result);
        scope.setClearModified (result.ok);
        if (! result.ok)
            detachFromFile(); // a mixture of two projects is no version of the file
    }
    if (result.ok)
        lastReadReport = report;
    restoring = false;

    if (! result.ok)
        return result;
    processor.clearStockKitLoadPending();
    markModifiedAndAnnounce();
    return LoadResult::success();
}

std::vector<CheckpointInfo> ProjectDocument::listCheckpoints() const
{
    const auto current = getHistory();
    std::vector<CheckpointInfo> rows;
    // Ordinals count from 1 at the newest and skip null entries without a gap: ids 7, 5 and 2 get
    // 1, 2 and 3.
    juce::int32 ordinal = 0;
    for (const auto& checkpoint : current->checkpoints)
    {
        if (checkpoint == nullptr)
            continue;
        rows.push_back ({ checkpoint->id, ++ordinal, checkpoint->label, checkpoint->createdAt, current->missingAudio (*checkpoint) });
    }
    return rows;
}

bool ProjectDocument::dropNewestCheckpoint (juce::int32 id)
{
    const auto current = getHistory();
    if (current->checkpoints.empty() || current->checkpoints.front() == nullptr || current->checkpoints.front()->id != id)
        return false;
    setHistory (std::make_shared<const History> (History::withoutCheckpoint (*current, id)));
    return true;
}

void ProjectDocument::clearHistory()
{
    auto cleared = std::make_shared<History>();
    // Carrying nextId over keeps ids handed out before the clearing from being given to new
    // checkpoints.
    cleared->nextId = getHistory()->nextId;
    cleared->revision = History::nextRevision();
    setHistory (std::move (cleared));
    blobCache.clear();
    setModifiedFlag();
}
} // namespace tulo::project
