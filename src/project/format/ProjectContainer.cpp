/*
 * Saves a project bundle as a zip: each pad's audio is encoded and staged, the history and
 * project.json are prepared from the staged entries, and writeContainer streams it all to the
 * target. saveBundleToStream does this in one go, staging in a temporary folder or in memory.
 * prepareContainerParts stops before the writing, can move audio into the shared sample store, and
 * leaves the rest to writePreparedContainer. The order matters: the history needs the entries'
 * hashes, and project.json needs to know which entries lie in the store and whether the history is
 * written.
 */
#include "project/format/ProjectContainer.h"

#include "project/format/AtomicFileReplace.h"
#include "project/format/ContainerLimits.h"
#include "project/format/FormatHelpers.h"
#include "project/format/History.h"
#include "project/format/ProjectManifest.h"
#include "project/format/SharedSampleStore.h"

namespace tulo::project
{
namespace
{
    // Text entries are deflated; level 0 stores the WAV data uncompressed.
    constexpr int kTextLevel = 6;
    constexpr int kAudioLevel = 0;
    constexpr int kStreamBufferBytes = 16384;

    const juce::String cancelledText ("Save cancelled");

    juce::Time entryTime()
    {
        // Months count from 0, so this is 1 January 2000, given in UTC. A fixed stamp keeps the
        // moment of saving out of the zip entries.
        return juce::Time (2000, 0, 1, 0, 0, 0, 0, false);
    }

    // An empty check means the save cannot be cancelled.
    bool cancelled (const CancelCheck& cancel) { return cancel && cancel(); }

    void setProgress (std::atomic<float>* progress, float value)
    {
        // Relaxed order is enough because the value stands alone and guards no other data.
        if (progress != nullptr)
            progress->store (value, std::memory_order_relaxed);
    }

    /** Counts what the zip writer sends on, for the progress bar, and stops a save that is
        cancelled while it writes. The framework's writer ignores failed writes, so the state is
        read back after it has finished. */
    struct ProgressOutputStream final : juce::OutputStream
    {
        // The total is raised to at least 1 so that the share below never divides by zero.
        ProgressOutputStream (juce::OutputStream& wrapped, juce::int64 total, std::atomic<float>* progressValue, const CancelCheck& cancelCheck)
            : target (wrapped), totalBytes (juce::jmax<juce::int64> (1, total)), progress (progressValue), cancel (cancelCheck)
        {
        }

        void flush() override { target.flush(); }
        bool setPosition (juce::int64 position) override { return target.setPosition (position); }
        juce::int64 getPosition() override { return target.getPosition(); }

        bool write (const void* data, size_t size) override
        {
            // Both flags stick: after the first failure or cancellation nothing more reaches the
            // target, even though the zip writer may go on calling.
            if (failed || cancelRequested)
                return false;
            if (cancelled (cancel))
            {
                cancelRequested = true;
                return false;
            }
            if (! target.write (data, size))
            {
                failed = true;
                return false;
            }
            writtenBytes += static_cast<juce::int64> (size);
            // The total counts uncompressed sizes without zip headers, so the share is only an
            // estimate and has to be limited to 1. Writing owns the second half of the bar: half
            // the bytes give 0.75.
            const auto share = juce::jlimit (0.0, 1.0, static_cast<double> (writtenBytes) / static_cast<double> (totalBytes));
            setProgress (progress, static_cast<float> (0.5 + 0.5 * share));
            return true;
        }

        juce::OutputStream& target;
        juce::int64 totalBytes;
        juce::int64 writtenBytes = 0;
        std::atomic<float>* progress;
        // Held by reference, like the target, so both must outlive this stream.
        const CancelCheck& cancel;
        bool failed = false;
        bool cancelRequested = false;
    };

    // What the staging functions share during one save. Without a folder, the encoded entries stay
    // in memory.
    struct StageContext
    {
        ProjectBundle& bundle;
        std::optional<juce::File> folder;
        EntryEncodeCache* cache = nullptr;
        std::atomic<float>* progress = nullptr;
        // Lets stageOne free an owned buffer once its entry is staged, to hold down the memory a
        // save needs.
        bool releaseAudio = false;
        const CancelCheck& cancel;
        // Set by stagePads, which looks at the bundle's history; a value given by the caller is
        // overwritten.
        bool needsHashes = false;
    };

    double rateOf (const ProjectBundle& bundle, const PadAudioRecord& record)
    {
        return record.engineRate > 0.0 ? record.engineRate : bundle.engineRate;
    }

    // Puts the hash into both the staged and the encoded entry, and stores the latter in the cache
    // so that a later save can find it already hashed. An entry with an empty key has no identity
    // to be found by and is not stored.
    void hashEntry (StagedEntry& staged, EncodedEntry& encoded, EntryEncodeCache* cache)
    {
        encoded.contentHash = contentHashHex (*encoded.bytes);
        staged.contentHash = encoded.contentHash;
        if (cache != nullptr)
        {
            cache->noteHash();
            if (staged.encodeKey.text.isNotEmpty())
                cache->store (staged.encodeKey, encoded);
        }
    }

    /** Stages one entry; empty when it went, else the system's cause in words. */
    juce::String stageEntry (StageContext& context,
                             std::vector<StagedEntry>& entries,
                             const juce::String& entryName,
                             EncodedEntry& encoded,
                             const EncodeKey& key,
                             const juce::String& stagedName)
    {
        StagedEntry staged;
        staged.entryName = entryName;
        staged.compressionLevel = kAudioLevel;
        staged.gainShift = encoded.gainShift;
        staged.crc32 = encoded.crc32;
        staged.byteSize = static_cast<juce::int64> (encoded.bytes->getSize());
        staged.contentHash = encoded.contentHash;
        staged.encodeKey = key;
        // Hashing reads the whole entry, so it is done only when the history needs it and the
        // encoding did not bring a hash along.
        if (context.needsHashes && staged.contentHash.isEmpty())
            hashEntry (staged, encoded, context.cache);

        if (context.folder.has_value())
        {
            // The claimed stream keeps the system's reason, so a full disk reads as one.
            staged.stagedFile = context.folder->getChildFile (stagedName);
            // The claim is declared before the stream, so it is released only after the stream has
            // been destroyed.
            const WriterClaim claim (staged.stagedFile);
            if (! claim.ok())
                return describeErrno (claim.error());
            ClaimedFileStream out (claim, kStreamBufferBytes);
            out.write (encoded.bytes->getData(), encoded.bytes->getSize());
            out.flush();
            // The outcome is read once after the flush, so an error that shows only when buffered
            // data is written out is caught as well.
            if (out.failed())
                return describeErrno (out.error());
        }
        else
        {
            // writeContainer tells the two kinds of entry apart by this member: set means memory,
            // unset means stagedFile.
            staged.bytes = encoded.bytes;
        }
        // Reached only on success, so the list never holds an entry that was not fully staged.
        entries.push_back (std::move (staged));
        return {};
    }

    /** Encodes and stages one pad's or base's audio; the texts name it by `label`. */
    LoadResult stageOne (StageContext& context,
                         std::vector<StagedEntry>& entries,
                         const juce::String& label,
                         const juce::AudioBuffer<float>* live,
                         std::unique_ptr<juce::AudioBuffer<float>>& owned,
                         const juce::String& cacheKey,
                         juce::uint64 cacheToken,
                         double rate,
                         const juce::String& entryName,
                         const juce::String& stagedName)
    {
        // A borrowed buffer takes precedence over an owned one.
        const auto* buffer = live != nullptr ? live : owned.get();
        if (buffer == nullptr)
            return LoadResult::failure ("pad " + label + " has no audio buffer to write");

        const auto key = makeEncodeKey (cacheKey, cacheToken, rate);
        EncodedEntry encoded;
        if (auto result = encodePadAudio (*buffer, key, context.cache, encoded); ! result.ok)
            return LoadResult::failure ("pad " + label + ": " + result.message);
        if (const auto cause = stageEntry (context, entries, entryName, encoded, key, stagedName); cause.isNotEmpty())
            return LoadResult::failure ("Could not stage pad " + label + ": " + cause);

        // Only an owned buffer may be freed; a borrowed one belongs to the engine. Afterwards the
        // record has no audio, so the same bundle cannot be staged again.
        if (context.releaseAudio && live == nullptr)
            owned.reset();
        return LoadResult::success();
    }

    LoadResult stagePads (StageContext& context, std::vector<StagedEntry>& entries)
    {
        auto& bundle = context.bundle;
        entries.clear();
        // Each pad can give two entries, its audio and its base.
        entries.reserve (bundle.pads.size() * 2);
        // encodeHistory compares live entries with history blobs by hash and fails on an unhashed
        // entry, so hashes are required as soon as there is a checkpoint.
        context.needsHashes = bundle.history != nullptr && ! bundle.history->checkpoints.empty();

        const auto count = bundle.pads.size();
        for (size_t index = 0; index < count; ++index)
        {
            if (cancelled (context.cancel))
                return LoadResult::failure (cancelledText);

            auto& record = bundle.pads[index];
            const auto label = record.padName();
            // Each WAV says the rate its samples are at, so the entry is the stored audio as it is.
            const auto rate = record.sourceRate > 0.0 ? record.sourceRate : rateOf (bundle, record);
            // The record's index keeps staged file names flat and unique ("3_a.wav", "3_b.wav"),
            // whereas entry paths contain a folder and can coincide when positions clamp.
            const auto stem = juce::String (static_cast<juce::int64> (index));
            // Carried-over audio is neither encoded nor staged; its record keeps the receipt it
            // already has. Pad and base are decided separately, so one can be carried over while
            // the other is written.
            if (! record.carriedOver)
            {
                if (auto staged = stageOne (context,
                                            entries,
                                            label,
                                            record.liveAudio,
                                            record.audio,
                                            record.cacheKey,
                                            record.cacheToken,
                                            rate,
                                            record.audioEntryPath(),
                                            stem + "_a.wav");
                    ! staged.ok)
                    return staged;
            }
            if (record.base.has_value() && ! record.base->carriedOver)
            {
                auto& base = *record.base;
                if (auto staged = stageOne (context,
                                            entries,
                                            label + " base",
                                            base.liveAudio,
                                            base.audio,
                                            base.cacheKey,
                                            base.cacheToken,
                                            base.sourceRate > 0.0 ? base.sourceRate : rate,
                                            record.baseEntryPath(),
                                            stem + "_b.wav");
                    ! staged.ok)
                    return staged;
            }
            // Staging owns the first half of the bar: after 2 of 8 pads it stands at 2 * 0.5 / 8 =
            // 0.125.
            setProgress (context.progress, static_cast<float> ((static_cast<double> (index) + 1.0) * 0.5 / static_cast<double> (count)));
        }
        // Also brings a bundle without pads, for which the loop never ran, to the halfway mark.
        setProgress (context.progress, 0.5f);
        return LoadResult::success();
    }

    // Leaves the output empty when there is no history to write and on failure, so callers can
    // test indexJson alone to see whether history is present.
    LoadResult encodeHistory (const ProjectBundle& bundle, const std::vector<StagedEntry>& entries, HistoryEncoding& out)
    {
        out = HistoryEncoding();
        if (bundle.history == nullptr || bundle.history->checkpoints.empty())
            return LoadResult::success();

        std::set<juce::String> live;
        for (const auto& entry : entries)
        {
            if (entry.contentHash.isEmpty())
                return LoadResult::failure ("a live entry was not hashed");
            live.insert (entry.contentHash);
        }

        const auto trimmed = History::trimmedToBytes (*bundle.history, live, History::kDefaultBudgetBytes);
        if (trimmed.checkpoints.empty())
            return LoadResult::success();

        HistoryEncoding encoding;
        for (const auto& [hash, blob] : trimmed.blobs)
        {
            // Audio that a live entry already holds is not written a second time as a blob, and a
            // blob without loaded data has nothing to write.
            if (live.count (hash) > 0 || blob.data == nullptr)
                continue;
            if (static_cast<juce::int64> (blob.data->getSize()) != blob.bytes)
                return LoadResult::failure ("history blob " + hash.substring (0, 8) + " has the wrong size");
            encoding.blobs.push_back ({ hash, blob.data });
        }
        const auto index = writeHistoryIndex (trimmed);
        encoding.indexJson.append (index.toRawUTF8(), index.getNumBytesAsUTF8());
        encoding.historyRevision = trimmed.revision;
        for (const auto& checkpoint : trimmed.checkpoints)
            encoding.checkpointIds.push_back (checkpoint->id);
        // The result is built aside and handed over only when complete, so a blob of the wrong
        // size cannot leave half a history behind.
        out = std::move (encoding);
        return LoadResult::success();
    }

    const StagedEntry* findEntry (const std::vector<StagedEntry>& entries, const juce::String& name)
    {
        for (const auto& entry : entries)
            if (entry.entryName == name)
                return &entry;
        return nullptr;
    }

    // Works for pad and base records alike, which share these three members. Without an entry the
    // record keeps the facts it was copied with.
    template <typename Record>
    void takeEntryFacts (Record& into, const StagedEntry* entry)
    {
        if (entry == nullptr)
            return;
        into.crc32 = entry->crc32;
        into.gainShift = entry->gainShift;
        // A receipt is valid only while the audio lies in the store. For embedded audio it is
        // cleared, so that one from an earlier save does not remain.
        if (entry->inSampleStore)
            into.receipt = Receipt { entry->contentHash, entry->byteSize };
        else
            into.receipt.reset();
    }

    juce::MemoryBlock encodeProjectJson (const ProjectBundle& bundle, const std::vector<StagedEntry>& entries, bool historyWritten)
    {
        // Works on a stand-alone bundle with metadata only, so no audio is copied and the caller's
        // bundle stays untouched. The state is a shared ValueTree handle, not a deep copy.
        ProjectBundle working;
        copyBundleHeader (working, bundle);
        working.state = bundle.state;
        working.recoveryOf = bundle.recoveryOf;

        bool anyReceipt = false;
        for (const auto& record : bundle.pads)
        {
            auto copy = copyPadRecordMetadata (record);
            copy.engineRate = rateOf (bundle, record);
            // A carried-over record has no staged entry, so its own checksum, gain shift and
            // receipt stay in force.
            if (! record.carriedOver)
                takeEntryFacts (copy, findEntry (entries, record.audioEntryPath()));
            if (record.base.has_value())
            {
                copy.base = copyBaseRecord (*record.base);
                if (! record.base->carriedOver)
                    takeEntryFacts (*copy.base, findEntry (entries, record.baseEntryPath()));
                anyReceipt = anyReceipt || copy.base->receipt.has_value();
            }
            anyReceipt = anyReceipt || copy.receipt.has_value();
            working.pads.push_back (std::move (copy));
        }

        // jmax only ever raises a version: 1 becomes 2, while the default 4 stays. Receipts raise
        // the minimum reader version as well.
        if (anyReceipt)
        {
            working.formatVersion = juce::jmax (working.formatVersion, 2);
            working.minReaderVersion = juce::jmax (working.minReaderVersion, 2);
        }
        // History raises only the format version; the minimum reader version stays as it was.
        if (historyWritten)
            working.formatVersion = juce::jmax (working.formatVersion, 3);

        const auto text = projectJsonText (working);
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    struct Preflight
    {
        juce::int64 total = 0;
        juce::int32 count = 0;
    };

    // Must count the same entries that writeContainer adds, or the limits would be checked against
    // the wrong totals; a new kind of entry has to go into both. Sizes are taken before
    // compression.
    Preflight containerPreflight (const ProjectBundle& bundle,
                                  const juce::MemoryBlock& projectJson,
                                  const std::vector<StagedEntry>& entries,
                                  const HistoryEncoding& history)
    {
        // Starts at one entry for project.json. Three embedded pads, a history index and two
        // embedded blobs then make 1 + 3 + 1 + 2 = 7.
        Preflight totals { static_cast<juce::int64> (projectJson.getSize()), 1 };
        auto add = [&totals] (juce::int64 bytes)
        {
            totals.total += bytes;
            ++totals.count;
        };
        for (const auto& entry : entries)
            if (! entry.inSampleStore)
                add (entry.byteSize);
        for (const auto* block : { &bundle.legacyConfigJson, &bundle.diskImageSp12, &bundle.diskImageHfe })
            if (block->getSize() > 0)
                add (static_cast<juce::int64> (block->getSize()));
        if (history.indexJson.getSize() > 0)
        {
            add (static_cast<juce::int64> (history.indexJson.getSize()));
            if (! history.blobsInSampleStore)
                for (const auto& blob : history.blobs)
                    add (static_cast<juce::int64> (blob.bytes->getSize()));
        }
        return totals;
    }

    LoadResult prepareHistoryAndManifest (ProjectBundle& bundle, std::vector<StagedEntry>& entries, HistoryEncoding& history, juce::MemoryBlock& projectJson)
    {
        if (! encodeHistory (bundle, entries, history).ok)
            history = HistoryEncoding(); // history problems never fail a save
        projectJson = encodeProjectJsonWithinLimits (bundle, entries, history);
        return LoadResult::success();
    }

    juce::File temporaryFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
    }
} // namespace

LoadResult checkContainerLimits (juce::int64 totalBytes, juce::int32 entryCount)
{
    // The two limits differ at the edge: exactly maxEntries entries still pass, but a size equal
    // to maxContainerBytes fails.
    if (entryCount > ContainerLimits::maxEntries)
        return LoadResult::failure ("Project has too many entries for the container (" + juce::String (entryCount) + " > "
                                    + juce::String (ContainerLimits::maxEntries) + ")");
    if (totalBytes >= ContainerLimits::maxContainerBytes)
        return LoadResult::failure ("Project audio is too large for the container (" + juce::String (totalBytes) + " bytes >= 4 GiB)");
    return LoadResult::success();
}

// The history parameter is both input and output: it comes back empty when its size would break
// the limits, and the caller must write that one, not an earlier copy.
juce::MemoryBlock encodeProjectJsonWithinLimits (const ProjectBundle& bundle, const std::vector<StagedEntry>& entries, HistoryEncoding& history)
{
    auto projectJson = encodeProjectJson (bundle, entries, history.indexJson.getSize() > 0);
    if (history.indexJson.getSize() > 0)
    {
        const auto totals = containerPreflight (bundle, projectJson, entries, history);
        // Gives up the history before the save. If the project is too large even without it,
        // writeContainer reports that.
        if (! checkContainerLimits (totals.total, totals.count).ok)
        {
            history = HistoryEncoding();
            // Encoded again because the first text may carry the format version raised for a
            // history that is no longer written.
            projectJson = encodeProjectJson (bundle, entries, false);
        }
    }
    return projectJson;
}

LoadResult writeContainer (const ProjectBundle& bundle,
                           const juce::MemoryBlock& projectJson,
                           const std::vector<StagedEntry>& entries,
                           const HistoryEncoding& history,
                           juce::OutputStream& target,
                           std::atomic<float>* progress,
                           const CancelCheck& cancel)
{
    // Size and entry count are checked before the first byte goes out, so a project over the
    // limits leaves the target untouched.
    const auto totals = containerPreflight (bundle, projectJson, entries, history);
    if (auto limits = checkContainerLimits (totals.total, totals.count); ! limits.ok)
        return limits;
    if (cancelled (cancel))
        return LoadResult::failure (cancelledText);

    const auto time = entryTime();
    juce::ZipFile::Builder builder;
    // The stream refers to the block without copying it, so the blocks passed in must stay alive
    // and unchanged until writeToStream returns.
    auto addBlock = [&builder, &time] (const juce::MemoryBlock& block, int level, const juce::String& name)
    { builder.addEntry (new juce::MemoryInputStream (block, false), level, name, time); };

    addBlock (projectJson, kTextLevel, "project.json");
    for (const auto& entry : entries)
    {
        if (entry.inSampleStore)
            continue;
        if (entry.bytes != nullptr)
        {
            addBlock (*entry.bytes, entry.compressionLevel, entry.entryName);
            continue;
        }
        // The file is opened now but read only in writeToStream, so the staging folder must exist
        // until this function has returned.
        auto stream = std::make_unique<juce::FileInputStream> (entry.stagedFile);
        if (! stream->openedOk())
            return LoadResult::failure ("Could not read staged pad data");
        // The builder takes ownership of the stream here.
        builder.addEntry (stream.release(), entry.compressionLevel, entry.entryName, time);
    }
    if (bundle.legacyConfigJson.getSize() > 0)
        addBlock (bundle.legacyConfigJson, kTextLevel, "legacy/config.json");
    if (bundle.diskImageSp12.getSize() > 0)
        addBlock (bundle.diskImageSp12, kTextLevel, "sp12/original.sp12");
    if (bundle.diskImageHfe.getSize() > 0)
        addBlock (bundle.diskImageHfe, kTextLevel, "sp12/original.hfe");
    if (history.indexJson.getSize() > 0)
    {
        addBlock (history.indexJson, kTextLevel, "history/index.json");
        if (! history.blobsInSampleStore)
            for (const auto& blob : history.blobs)
                addBlock (*blob.bytes, kAudioLevel, "history/blobs/" + blob.hash + ".wav");
    }

    ProgressOutputStream counted (target, totals.total, progress, cancel);
    // From here on a failure or cancellation can leave part of a zip in the target; nothing in
    // this function rolls it back.
    const auto written = builder.writeToStream (counted, nullptr);
    // Asked first, because a cancelled write also looks like a failed one to the zip writer and
    // should be reported as a cancellation.
    if (counted.cancelRequested)
        return LoadResult::failure (cancelledText);
    if (! written || counted.failed)
        return LoadResult::failure ("Could not write the project container");

    target.flush();
    // The estimated share can end below 1, so completion is set explicitly, and only on success.
    setProgress (progress, 1.0f);
    return LoadResult::success();
}

// Runs without progress or cancellation. The parts are only read, so the same ones can be written
// to more than one target.
LoadResult writePreparedContainer (const ProjectBundle& bundle, const ContainerParts& parts, juce::OutputStream& target)
{
    return writeContainer (bundle, parts.projectJson, parts.entries, parts.history, target, nullptr, {});
}

bool isStagingFolderName (const juce::String& name)
{
    // The prefix has 10 characters and juce::Uuid::toString gives 32 lower-case hex digits, hence
    // 42.
    return name.startsWith ("tulo-save-") && name.length() == 42 && name.substring (10).containsOnly ("0123456789abcdef");
}

void sweepStaleStagingFolders (const juce::File& folder)
{
    // A live save holds its folder; one no save holds was left by a killed save and goes at
    // once, unless it is still empty and new (its save may be about to claim it).
    const auto now = juce::Time::getCurrentTime();
    const auto cutoff = now - juce::RelativeTime::seconds (600.0);
    const auto freshCutoff = now - juce::RelativeTime::seconds (60.0);
    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false, "tulo-save-*"))
    {
        // The search pattern is looser than the real name form, so the exact name is checked
        // before anything is deleted. Links and folders held by a running save are left alone.
        if (! isStagingFolderName (child.getFileName()) || child.isSymbolicLink() || isClaimed (child))
            continue;
        const auto modified = child.getLastModificationTime();
        // An empty folder changed 30 seconds ago is kept; one left for five minutes, or one that
        // already holds a file, is removed if no save holds it.
        const auto emptyAndFresh = modified >= freshCutoff && child.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
        if (modified < cutoff || ! emptyAndFresh)
            child.deleteRecursively (false);
    }
}

void sweepStaleStagingFolders()
{
    sweepStaleStagingFolders (temporaryFolder());
}

LoadResult saveBundleToStream (ProjectBundle& bundle,
                               juce::OutputStream& target,
                               std::atomic<float>* progress,
                               bool releaseAudio,
                               const CancelCheck& cancel,
                               bool inMemory)
{
    setProgress (progress, 0.0f);

    StageContext context { bundle, std::nullopt, nullptr, progress, releaseAudio, cancel };
    // Declared at function level so that the folder stays claimed through staging, writing and
    // removal. Otherwise a sweep by another save could delete it in use.
    std::optional<FolderClaim> claim;
    if (! inMemory)
    {
        const auto base = temporaryFolder();
        sweepStaleStagingFolders (base);
        context.folder = base.getChildFile ("tulo-save-" + juce::Uuid().toString());
        if (const auto made = context.folder->createDirectory(); made.failed())
            return LoadResult::failure ("Could not create the save's staging folder: " + describeSystemError (made.getErrorMessage()));
        // Between creating the folder and claiming it there is a short gap, which the sweep covers
        // by sparing empty, new folders.
        claim.emplace (*context.folder);
    }
    // The staging folder goes with everything in it, whatever the outcome.
    const auto removeStaging = [&context]
    {
        if (context.folder.has_value())
            context.folder->deleteRecursively (false);
    };

    std::vector<StagedEntry> entries;
    // A failure here comes before anything is written, so the target is still untouched.
    if (auto staged = stagePads (context, entries); ! staged.ok)
    {
        removeStaging();
        return staged;
    }

    HistoryEncoding history;
    juce::MemoryBlock projectJson;
    prepareHistoryAndManifest (bundle, entries, history, projectJson);

    const auto result = writeContainer (bundle, projectJson, entries, history, target, progress, cancel);
    // By now writeContainer has returned and closed its streams on the staged files, which some
    // systems require before a file can be deleted.
    removeStaging();
    return result;
}

LoadResult encodeBundleToMemory (ProjectBundle& bundle, juce::MemoryBlock& out)
{
    out.reset();
    juce::MemoryOutputStream stream (out, false);
    // Stages in memory and keeps the bundle's buffers, so the bundle can still be used or saved
    // afterwards.
    const auto result = saveBundleToStream (bundle, stream, nullptr, false, {}, true);
    stream.flush();
    // The stream can grow the block beyond what it has written, so the size is set to the actual
    // data. After a failure the block may hold part of a container.
    out.setSize (stream.getDataSize());
    return result;
}

LoadResult prepareContainerParts (ProjectBundle& bundle,
                                  ContainerParts& out,
                                  EntryEncodeCache* cache,
                                  int mode,
                                  const juce::File* sampleStoreRoot,
                                  bool* fellBack)
{
    // Set at the start so that the caller's flag has a defined value on every return path.
    if (fellBack != nullptr)
        *fellBack = false;

    ContainerParts parts;
    // With no folder every entry keeps its bytes in memory, which the store code below relies on.
    // The empty cancel check is a temporary bound to a reference member; brace initialisation of
    // the aggregate extends its life to that of the context.
    StageContext context { bundle, std::nullopt, cache, nullptr, false, {} };
    if (auto staged = stagePads (context, parts.entries); ! staged.ok)
        return staged;

    bool storeUsed = false;
    // The sample store is all or nothing for the staged entries: clearing each flag sends them all
    // into the container. Files already put into the store are not removed.
    auto fallBack = [&]
    {
        for (auto& entry : parts.entries)
            entry.inSampleStore = false;
        storeUsed = false;
        if (fellBack != nullptr)
            *fellBack = true;
    };

    if (mode == 1)
    {
        const SharedSampleStore store (sampleStoreRoot != nullptr ? *sampleStoreRoot : juce::File());
        // Without a root or a usable folder the loop ends at once and fallBack embeds the audio;
        // this is not an error for the save.
        storeUsed = sampleStoreRoot != nullptr && store.ensureFolder();
        for (auto& entry : parts.entries)
        {
            if (! storeUsed)
                break;
            // The store names an entry by its content hash, so it is needed here even when there
            // was no history to ask for it during staging.
            if (entry.contentHash.isEmpty())
            {
                EncodedEntry encoded { entry.bytes, entry.crc32, entry.gainShift, {} };
                hashEntry (entry, encoded, cache);
            }
            // If the third of five entries fails, the next round stops the loop and fallBack also
            // resets the two that had succeeded.
            if (! store.writeEntry (entry.contentHash, *entry.bytes).ok)
                storeUsed = false;
            else
                entry.inSampleStore = true;
        }
        if (! storeUsed)
            fallBack();
    }

    // Has to follow staging, since it matches history blobs against the hashes of the live
    // entries.
    if (! encodeHistory (bundle, parts.entries, parts.history).ok)
        parts.history = HistoryEncoding();

    if (storeUsed && parts.history.indexJson.getSize() > 0)
    {
        const SharedSampleStore store (*sampleStoreRoot);
        bool allPut = true;
        // The assignment inside the condition is intended: allPut takes the result of each write,
        // and the first failure ends the loop.
        for (const auto& blob : parts.history.blobs)
            if (! (allPut = store.writeEntry (blob.hash, *blob.bytes).ok))
                break;
        // One failed blob also turns the pads back to embedded audio. The blob flag then keeps its
        // false value, so pads and blobs both go into the container.
        if (allPut)
            parts.history.blobsInSampleStore = true;
        else
            fallBack();
    }

    // Comes last because receipts are written according to the final inSampleStore flags; encoded
    // earlier, the text could point to the store for audio that a fallback had embedded.
    parts.projectJson = encodeProjectJsonWithinLimits (bundle, parts.entries, parts.history);
    // The caller's parts are replaced only here, so an earlier failure leaves them as they were.
    out = std::move (parts);
    return LoadResult::success();
}
} // namespace tulo::project
