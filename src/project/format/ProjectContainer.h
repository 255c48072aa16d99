#pragma once

#include "project/format/LoadResult.h"
#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectBundle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tulo::project
{
/** Asked between pads and before every write of a save; true stops it with "Save cancelled".
    Empty: the save cannot be cancelled. */
using CancelCheck = std::function<bool()>;

/** One pad or base entry ready to be written. */
struct StagedEntry
{
    juce::String entryName;
    juce::int32 compressionLevel = 0;
    juce::int32 gainShift = 0;
    juce::uint32 crc32 = 0;
    juce::int64 byteSize = 0;
    juce::File stagedFile; // set while the bytes wait in the staging folder
    std::shared_ptr<const juce::MemoryBlock> bytes; // set while they are held in memory
    EncodeKey encodeKey;
    bool inSampleStore = false;
    juce::String contentHash;
};

struct HistoryBlobEntry
{
    juce::String hash;
    std::shared_ptr<const juce::MemoryBlock> bytes;
};

/** The history as it goes into the container. */
struct HistoryEncoding
{
    juce::MemoryBlock indexJson; // empty: no history is written
    std::vector<HistoryBlobEntry> blobs; // ascending hash order
    bool blobsInSampleStore = false;
    juce::int64 historyRevision = 0;
    std::vector<juce::int32> checkpointIds;
};

/** Everything the zip writer needs, built in memory. */
struct ContainerParts
{
    juce::MemoryBlock projectJson;
    std::vector<StagedEntry> entries;
    HistoryEncoding history;
};

/** Entries under 65,536 and entry data under 4 GiB: what a plain zip can hold. */
LoadResult checkContainerLimits (juce::int64 totalBytes, juce::int32 entryCount);

/** Writes the container beside the target and replaces the target in one rename, so the file
    is always the old project or the new one. Frees the records' owned audio as it goes. */
LoadResult writeBundleToFile (ProjectBundle& bundle,
                              const juce::File& target,
                              std::atomic<float>* progress = nullptr,
                              const CancelCheck& cancel = {});

/** The container in memory: host state and in-memory copies. */
LoadResult encodeBundleToMemory (ProjectBundle& bundle, juce::MemoryBlock& out);

LoadResult saveBundleToStream (ProjectBundle& bundle,
                               juce::OutputStream& target,
                               std::atomic<float>* progress,
                               bool releaseAudio,
                               const CancelCheck& cancel,
                               bool inMemory);

/** All parts in memory through the encode cache; mode 1 hands the audio to the shared store
    when it can, and sets fellBack when it could not. */
LoadResult prepareContainerParts (ProjectBundle& bundle,
                                  ContainerParts& out,
                                  EntryEncodeCache* cache,
                                  int mode,
                                  const juce::File* sampleStoreRoot,
                                  bool* fellBack);

LoadResult writePreparedContainer (const ProjectBundle& bundle, const ContainerParts& parts, juce::OutputStream& target);

LoadResult writeContainer (const ProjectBundle& bundle,
                           const juce::MemoryBlock& projectJson,
                           const std::vector<StagedEntry>& entries,
                           const HistoryEncoding& history,
                           juce::OutputStream& target,
                           std::atomic<float>* progress,
                           const CancelCheck& cancel);

/** "project.json" for these entries; a history that would break the limits is emptied. */
juce::MemoryBlock encodeProjectJsonWithinLimits (const ProjectBundle& bundle,
                                                 const std::vector<StagedEntry>& entries,
                                                 HistoryEncoding& history);

/** The staging folders of saves, "tulo-save-" + 32 hex digits in the system's temporary folder.
    A save holds its own while it runs; those no save holds were left by killed saves and are
    removed (an empty one only once it is a minute old), as are any older than 600 s. */
bool isStagingFolderName (const juce::String& name);
void sweepStaleStagingFolders (const juce::File& temporaryFolder);
/** The same over the system's temporary folder. */
void sweepStaleStagingFolders();
} // namespace tulo::project
