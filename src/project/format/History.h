#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tulo::project
{
class EntryEncodeCache;
struct History;

/** One audio blob of the history: the WAV bytes of a pad or base, named by their content hash. */
struct HistoryBlob
{
    juce::String hash;
    juce::int64 bytes = 0;
    std::shared_ptr<const juce::MemoryBlock> data; // null while not loaded
};

/** A pad of a checkpoint: its stored facts and the blobs of its audio; never any buffer. */
struct CheckpointPad
{
    CheckpointPad() = default;
    CheckpointPad (const CheckpointPad& other);
    CheckpointPad& operator= (const CheckpointPad& other);
    CheckpointPad (CheckpointPad&&) noexcept = default;
    CheckpointPad& operator= (CheckpointPad&&) noexcept = default;

    PadAudioRecord record;
    juce::String blob;
    juce::String baseBlob;
};

/** A complete earlier version of the project. */
struct Checkpoint
{
    juce::int32 id = 0;
    juce::String label;
    juce::String createdAt;
    double engineRate = 0.0;
    bool embedSettings = false;
    juce::int32 formatVersion = 4;
    juce::ValueTree state;
    std::vector<CheckpointPad> pads;
    juce::String recordText; // the index record, ready to write
    juce::String contentText; // the record without id, label and date: an unchanged project has the same

    void updateTexts();
};

/** The blob cache of the open document: encodings of checkpoint audio by cache key and rate,
    so a checkpoint of unchanged pads encodes nothing. Message thread only. */
struct CheckpointBlobCacheEntry
{
    juce::String hash;
    juce::int64 bytes = 0;
    std::shared_ptr<const juce::MemoryBlock> data;
    juce::uint32 crc32 = 0;
    juce::int32 gainShift = 0;
};
using CheckpointBlobCache = std::map<juce::String, CheckpointBlobCacheEntry>;

/** The project's checkpoints, newest first, with the blobs they name. A value is never
    changed once shared: every change makes a new one. */
struct History
{
    static constexpr int kMaxCheckpoints = 16;
    static constexpr juce::int64 kDefaultBudgetBytes = 67108864; // 64 MiB

    std::vector<std::shared_ptr<const Checkpoint>> checkpoints;
    std::map<juce::String, HistoryBlob> blobs;
    juce::int32 nextId = 1;
    juce::int64 revision = 0;

    /** Empty when the checkpoint is the newest one over again (or has its label, if asked). */
    static std::optional<History> withCheckpoint (const History& history,
                                                  Checkpoint& built,
                                                  const std::map<juce::String, HistoryBlob>& newBlobs,
                                                  bool skipIfSameLabel);
    /** Drops the oldest checkpoints until the index and the loaded blobs not excluded fit. */
    static History trimmedToBytes (const History& history, const std::set<juce::String>& excluded, juce::int64 budget);
    static History withoutCheckpoint (const History& history, juce::int32 id);
    static std::set<juce::String> referencedBlobHashes (const History& history);
    static juce::int64 nextRevision();

    juce::int64 measureBytes (const std::set<juce::String>& excluded) const;
    void pruneBlobs();
    /** Some pad or base has neither loaded audio nor a receipt. */
    bool missingAudio (const Checkpoint& checkpoint) const;
    const Checkpoint* findCheckpoint (juce::int32 id) const;
    std::shared_ptr<const juce::MemoryBlock> findBlobData (const juce::String& hash) const;
    bool hasBlobData (const juce::String& hash) const { return findBlobData (hash) != nullptr; }
};

/** "history/index.json": compact JSON, checkpoints newest first. */
juce::String writeHistoryIndex (const History& history);
/** Null with the error text when the index as a whole is unusable; bad records are skipped. */
std::shared_ptr<History> readHistoryIndex (const juce::String& text, juce::String& error);

juce::var writeCheckpointPad (const CheckpointPad& pad);
juce::var writeCheckpointPads (const Checkpoint& checkpoint);
std::optional<CheckpointPad> readCheckpointPad (const juce::var& value);
juce::var writeCheckpointReceipt (const Receipt& receipt);
std::optional<Receipt> readCheckpointReceipt (const juce::var& value);

/** Bank letter and pad number, "B3" for bank 1, pad 2. */
juce::String padSlotText (int bank, int pad);

/** What encoding a checkpoint's audio draws on and fills. */
struct CheckpointBlobContext
{
    CheckpointBlobCache& blobCache;
    std::map<juce::String, HistoryBlob>& newBlobs;
    EntryEncodeCache* encodeCache = nullptr;
    const History& history;
};

struct CheckpointBlobResult
{
    juce::String hash;
    juce::uint32 crc32 = 0;
    juce::int32 gainShift = 0;
};

LoadResult encodeCheckpointBlob (const juce::AudioBuffer<float>& buffer,
                                 const juce::String& cacheKey,
                                 juce::uint64 cacheToken,
                                 double rate,
                                 CheckpointBlobContext& context,
                                 CheckpointBlobResult& result);

/** Fills `out` (id 0) and the blobs it adds from a snapshot bundle. Message thread. */
LoadResult buildCheckpoint (const ProjectBundle& snapshot,
                            const juce::String& label,
                            const juce::String& createdAt,
                            const History& history,
                            EntryEncodeCache* encodeCache,
                            CheckpointBlobCache& blobCache,
                            Checkpoint& out,
                            std::map<juce::String, HistoryBlob>& newBlobs);

/** The project checks a restored bundle must pass unchanged: they may mark records invalid
    or drop bases, which a sound checkpoint never provokes. */
using BundleValidator = std::function<void (ProjectBundle&)>;

/** Rewrites the snapshot into the checkpoint's project, keeping the current name and dates.
    The bundle is unchanged on failure. Message thread. */
LoadResult applyCheckpointToBundle (ProjectBundle& bundle,
                                    const Checkpoint& checkpoint,
                                    const History& history,
                                    std::shared_ptr<const History> toInstall,
                                    const BundleValidator& validate);
} // namespace tulo::project
