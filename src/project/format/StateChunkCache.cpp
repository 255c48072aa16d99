/*
 * Turns a project snapshot into container bytes while redoing as little as possible, and holds the
 * chunk that other threads fetch. An encoding pass marks the cached entries it uses, drops the
 * rest, and then compares a signature of the prepared parts with the previous one to decide
 * whether the last container can be returned again. The publishing half is separate: a caller
 * reads the generation, encodes, and publishes only if no invalidation raised the generation
 * meanwhile. The lock covers the published chunks and the generation but not the entries, so
 * encoding passes must not overlap.
 */
#include "project/format/StateChunkCache.h"

#include "project/format/ProjectContainer.h"

namespace tulo::project
{
StateChunkCache::CacheEntry* StateChunkCache::findEntry (const EncodeKey& key)
{
    for (auto& entry : entries)
        if (entry.key.matches (key))
            return &entry;
    return nullptr;
}

// A hit also marks the entry as used, which keeps it through the pruning at the end of the
// preparation. The pointer leads into the vector, so a later store that grows it, or the pruning,
// makes it invalid.
const EncodedEntry* StateChunkCache::find (const EncodeKey& key)
{
    auto* entry = findEntry (key);
    if (entry == nullptr)
        return nullptr;
    entry->used = true;
    return &entry->value;
}

void StateChunkCache::store (const EncodeKey& key, const EncodedEntry& value)
{
    if (auto* entry = findEntry (key))
    {
        entry->value = value;
        entry->used = true;
        return;
    }
    entries.push_back ({ key, value, true });
}

std::shared_ptr<const juce::MemoryBlock> StateChunkCache::encodeBundle (ProjectBundle& snapshot,
                                                                        LoadResult& status,
                                                                        int storeMode,
                                                                        const std::optional<juce::File>& sampleStoreRoot,
                                                                        bool* storeFailed,
                                                                        std::vector<juce::String>* storeHashes)
{
    // Marks are cleared before the preparation, which is handed this cache and sets them again
    // through find and store.
    for (auto& entry : entries)
        entry.used = false;

    ContainerParts parts;
    bool fellBack = false;
    status = prepareContainerParts (snapshot, parts, this, storeMode, sampleStoreRoot.has_value() ? &*sampleStoreRoot : nullptr, &fellBack);
    if (storeFailed != nullptr)
        *storeFailed = fellBack;
    // After a fallback the signature records mode 0 rather than the requested one, so a fallback
    // container is not taken for one written in that store mode.
    const auto modeUsed = fellBack ? 0 : storeMode;

    if (storeHashes != nullptr)
    {
        // Cleared first, so old contents of the caller's list do not survive. Hashes are appended
        // as they come, from entries and then history blobs, and duplicates are not removed.
        storeHashes->clear();
        for (const auto& entry : parts.entries)
            if (entry.inSampleStore)
                storeHashes->push_back (entry.contentHash);
        if (parts.history.blobsInSampleStore)
            for (const auto& blob : parts.history.blobs)
                storeHashes->push_back (blob.hash);
    }

    // Entries this pass did not use belong to audio that is gone.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const CacheEntry& entry)
                                   { return ! entry.used; }),
                   entries.end());

    // The pruning and the two optional outputs are already done when a failed preparation returns
    // here. The last signature and chunk stay as they were and still belong together.
    if (! status.ok)
        return nullptr;

    ContainerSignature signature;
    signature.projectJson = parts.projectJson;
    bool allKeyed = true;
    for (const auto& entry : parts.entries)
    {
        signature.entries.push_back ({ entry.compressionLevel, entry.encodeKey.sampleRate, entry.encodeKey.text, entry.entryName });
        allKeyed = allKeyed && entry.encodeKey.text.isNotEmpty();
    }
    signature.legacyConfig = snapshot.legacyConfigJson;
    signature.sp12Image = snapshot.diskImageSp12;
    signature.hfeImage = snapshot.diskImageHfe;
    signature.storeMode = modeUsed;
    signature.historyRevision = parts.history.historyRevision;
    signature.checkpointIds = parts.history.checkpointIds;
    signature.historyInStore = parts.history.blobsInSampleStore;

    // Reuse needs a key for each entry as well as equal signatures. The same shared block is
    // returned, so a caller may compare pointers to see that nothing changed.
    if (allKeyed && lastChunk != nullptr && lastSignatureValid && lastSignature == signature)
    {
        ++reuseCount;
        return lastChunk;
    }

    auto block = std::make_shared<juce::MemoryBlock>();
    {
        juce::MemoryOutputStream stream (*block, false);
        status = writePreparedContainer (snapshot, parts, stream);
        stream.flush();
        // The stream may have grown the block beyond what it wrote, so it is cut to the written
        // length.
        block->setSize (stream.getDataSize());
    }
    ++writeCount;
    if (! status.ok)
        return nullptr;

    if (allKeyed)
    {
        lastSignature = std::move (signature);
        lastSignatureValid = true;
        lastChunk = block;
    }
    else
    {
        // An entry without a key could change without changing the signature.
        lastSignatureValid = false;
        lastChunk.reset();
    }
    return block;
}

juce::uint64 StateChunkCache::generation() const
{
    const juce::ScopedLock hold (lock);
    return currentGeneration;
}

// Example: a caller reads generation 4 and starts encoding; an invalidation makes it 5; publishing
// with 4 then returns false and the stale chunk is not published.
bool StateChunkCache::publishIfCurrent (std::shared_ptr<const juce::MemoryBlock> chunk, juce::uint64 expected)
{
    {
        const juce::ScopedLock hold (lock);
        if (currentGeneration == expected)
        {
            lastPublished = chunk;
            std::swap (publishedChunk, chunk);
            return true; // the old chunk, now in `chunk`, is released outside the lock
        }
    }
    return false;
}

// Publishes without looking at the generation or changing it. A null chunk clears the published
// one but leaves the retained one available.
void StateChunkCache::setChunk (std::shared_ptr<const juce::MemoryBlock> chunk)
{
    const juce::ScopedLock hold (lock);
    if (chunk != nullptr)
        lastPublished = chunk;
    std::swap (publishedChunk, chunk);
}

void StateChunkCache::invalidate()
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the memory is freed without holding up other threads.
    std::shared_ptr<const juce::MemoryBlock> released;
    const juce::ScopedLock hold (lock);
    ++currentGeneration;
    std::swap (publishedChunk, released);
}

std::shared_ptr<const juce::MemoryBlock> StateChunkCache::currentChunk() const
{
    const juce::ScopedLock hold (lock);
    return publishedChunk;
}

std::shared_ptr<const juce::MemoryBlock> StateChunkCache::retainedChunk() const
{
    const juce::ScopedLock hold (lock);
    return lastPublished;
}
} // namespace tulo::project
