#pragma once

#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectBundle.h"

#include <memory>
#include <optional>
#include <vector>

namespace tulo::project
{
struct ContainerParts;

/** What a written container was made of: an unchanged signature means unchanged bytes. */
struct ContainerSignature
{
    struct Entry
    {
        juce::int32 compressionLevel = 0;
        double keyRate = 0.0;
        juce::String keyText;
        juce::String entryName;

        bool operator== (const Entry& other) const
        {
            return compressionLevel == other.compressionLevel && keyRate == other.keyRate && keyText == other.keyText
                   && entryName == other.entryName;
        }
    };

    juce::MemoryBlock projectJson;
    std::vector<Entry> entries;
    juce::MemoryBlock legacyConfig;
    juce::MemoryBlock sp12Image;
    juce::MemoryBlock hfeImage;
    juce::int32 storeMode = 0;
    juce::int64 historyRevision = 0;
    std::vector<juce::int32> checkpointIds;
    bool historyInStore = false;

    bool operator== (const ContainerSignature&) const = default;
};

/** The open document's cache of its encoded project: each pad's WAV entry by its encode key,
    the last container with its signature, and the published host-state chunk under a
    generation number. Encoding passes run one at a time on whichever thread the document
    chooses; only the published chunk and the generation are shared, under the lock. */
class StateChunkCache final : public EntryEncodeCache
{
public:
    struct CacheEntry
    {
        EncodeKey key;
        EncodedEntry value;
        bool used = false;
    };

    const EncodedEntry* find (const EncodeKey& key) override;
    void store (const EncodeKey& key, const EncodedEntry& entry) override;
    void noteEncode() override { ++encodeCount; }
    void noteHash() override { ++hashCount; }

    /** The container of the snapshot, the last one again when nothing in it changed; null on
        failure, with the text in status. */
    std::shared_ptr<const juce::MemoryBlock> encodeBundle (ProjectBundle& snapshot,
                                                           LoadResult& status,
                                                           int storeMode,
                                                           const std::optional<juce::File>& sampleStoreRoot,
                                                           bool* storeFailed = nullptr,
                                                           std::vector<juce::String>* storeHashes = nullptr);

    /** Any thread. */
    juce::uint64 generation() const;
    /** Publishes the chunk only when no invalidation came since `expected` was read. Any thread. */
    bool publishIfCurrent (std::shared_ptr<const juce::MemoryBlock> chunk, juce::uint64 expected);
    void setChunk (std::shared_ptr<const juce::MemoryBlock> chunk);
    void invalidate();
    std::shared_ptr<const juce::MemoryBlock> currentChunk() const;
    /** The last chunk ever published, kept through invalidations: what a host gets while the
        project is being replaced and nothing newer exists. Any thread. */
    std::shared_ptr<const juce::MemoryBlock> retainedChunk() const;

    const std::vector<CacheEntry>& cachedEntries() const noexcept { return entries; }
    int getEncodeCount() const noexcept { return encodeCount; }
    int getHashCount() const noexcept { return hashCount; }
    int getReuseCount() const noexcept { return reuseCount; }
    int getWriteCount() const noexcept { return writeCount; }

private:
    CacheEntry* findEntry (const EncodeKey& key);

    std::vector<CacheEntry> entries;
    ContainerSignature lastSignature;
    bool lastSignatureValid = false;
    std::shared_ptr<const juce::MemoryBlock> lastChunk;
    mutable juce::CriticalSection lock;
    std::shared_ptr<const juce::MemoryBlock> publishedChunk;
    std::shared_ptr<const juce::MemoryBlock> lastPublished;
    juce::uint64 currentGeneration = 0;
    juce::int32 encodeCount = 0, hashCount = 0, reuseCount = 0, writeCount = 0;
};
} // namespace tulo::project
