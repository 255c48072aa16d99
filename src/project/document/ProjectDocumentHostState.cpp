#include "project/document/ProjectDocument.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"

namespace tulo::project
{
namespace
{
    void copyInto (juce::MemoryBlock& target, const juce::MemoryBlock& bytes) { target.replaceAll (bytes.getData(), bytes.getSize()); }
} // namespace

std::shared_ptr<const juce::MemoryBlock> ProjectDocument::chunkForBusyProject() const
{
    if (auto published = stateCache.currentChunk())
        return published;
    return stateCache.retainedChunk();
}

LoadResult ProjectDocument::writeHostState (juce::MemoryBlock& target, int storeMode)
{
    if (preSerializeHook)
        preSerializeHook (target, storeMode);

    // While an export renders or a bundle is applied the live project is not whole: hand out
    // what was last published, or the bytes from before the apply, and never snapshot.
    if (processor.getAudioEngine().isOfflineRendering() || applyDepth.load() >= 1)
    {
        if (const auto chunk = chunkForBusyProject())
        {
            copyInto (target, *chunk);
            return LoadResult::success();
        }
        return LoadResult::failure ("Project busy");
    }

    // A pad being loaded holds neither its old sound nor its new one yet: the host gets the
    // bytes published before the job began. Without any, a snapshot is taken but not
    // published; a resample leaves the old sound in place until it commits.
    if (anyPadJobInFlight())
    {
        if (const auto chunk = stateCache.currentChunk())
        {
            copyInto (target, *chunk);
            return LoadResult::success();
        }
        ProjectBundle snapshot;
        captureSnapshot (snapshot);
        juce::MemoryBlock bytes;
        const auto encoded = encodeBundleToMemory (snapshot, bytes);
        if (encoded.ok)
            copyInto (target, bytes);
        return encoded;
    }

    auto status = LoadResult::success();
    const auto chunk = encodeHostState (status, storeMode);
    if (chunk == nullptr)
        return status;
    copyInto (target, *chunk);
    return LoadResult::success();
}

std::shared_ptr<const juce::MemoryBlock> ProjectDocument::encodeHostState (LoadResult& status, int storeMode)
{
    std::optional<juce::File> storeRoot;
    if (storeMode == 1)
    {
        const auto now = millisecondClock();
        if (storeThrottleArmed && static_cast<juce::uint32> (now - storeFailedAtMs) < storeRetryIntervalMs)
        {
            storeMode = 0;
        }
        else
        {
            storeThrottleArmed = false;
            storeRoot = sampleStoreRoot();
        }
    }

    const auto generation = stateCache.generation();
    ProjectBundle snapshot;
    captureSnapshot (snapshot);

    status = LoadResult::success();
    bool storeFailed = false;
    std::vector<juce::String> hashes;
    auto chunk = stateCache.encodeBundle (snapshot, status, storeMode, storeRoot, &storeFailed, &hashes);
    if (chunk == nullptr)
        return nullptr;

    if (storeMode == 1)
    {
        if (storeFailed)
        {
            storeFailedAtMs = millisecondClock();
            storeThrottleArmed = true;
        }
        else
        {
            auto written = std::make_shared<const std::set<juce::String>> (hashes.begin(), hashes.end());
            const juce::ScopedLock hold (storeReferencesLock);
            std::swap (hostStateReferences, written);
        }
    }

    stateCache.publishIfCurrent (chunk, generation);
    return chunk;
}

void ProjectDocument::padJobStarting (int pad)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A job that starts while another runs keeps what was published before the first one.
    if (applyDepth.load() >= 1 || restoring || processor.getAudioEngine().isOfflineRendering() || anyPadJobInFlight (pad))
        return;
    auto status = LoadResult::success();
    juce::ignoreUnused (encodeHostState (status, 0));
}

void ProjectDocument::notifyLoadFinished (const LoadResult& result)
{
    callListeners ([&result] (Listener& l)
                   { l.loadFinished (result); });
}

LoadResult ProjectDocument::serializeToMemory (juce::MemoryBlock& target)
{
    const auto generation = stateCache.generation();
    ProjectBundle snapshot;
    captureSnapshot (snapshot);

    juce::MemoryBlock bytes;
    const auto result = encodeBundleToMemory (snapshot, bytes);
    if (! result.ok)
        return result;

    auto chunk = std::make_shared<const juce::MemoryBlock> (bytes);
    stateCache.publishIfCurrent (chunk, generation);
    target = std::move (bytes);
    return LoadResult::success();
}
} // namespace tulo::project
