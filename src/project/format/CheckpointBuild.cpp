/*
 * Turns a project snapshot into a history checkpoint and a checkpoint back into a project. On the
 * way in, each pad's audio and that of its optional base become a blob named by content hash,
 * taken from a receipt, a cache or a fresh encode, and the blobs are gathered in newBlobs for the
 * caller. On the way back, blobs are decoded, or a pad is marked as waiting when only its receipt
 * is known. applyCheckpointToBundle prepares everything aside and changes the bundle only after
 * the last check.
 */
#include "project/format/History.h"

#include "project/format/PadAudioEntry.h"
#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    const juce::AudioBuffer<float>* bufferOf (const juce::AudioBuffer<float>* live, const std::unique_ptr<juce::AudioBuffer<float>>& owned)
    {
        // The live buffer wins over the record's own. The pointer is borrowed from the record, and
        // null means there is no audio at all, which takeAudio reports unless the record is
        // carried over.
        return live != nullptr ? live : owned.get();
    }

    /** A pad's or base's audio in the checkpoint: a receipt it is carried by, or a blob. */
    LoadResult takeAudio (const juce::String& prefix,
                          bool carriedOver,
                          std::optional<Receipt>& receipt,
                          const juce::AudioBuffer<float>* buffer,
                          const juce::String& cacheKey,
                          juce::uint64 cacheToken,
                          double rate,
                          CheckpointBlobContext& context,
                          juce::String& blob,
                          juce::uint32& crc,
                          juce::int32& gainShift)
    {
        if (carriedOver)
        {
            if (! receipt.has_value())
                return LoadResult::failure (prefix + " is carried without a receipt");
            // Carried audio is not encoded again: the receipt's hash serves as the blob name. A
            // blob the history knows is taken as it stands; otherwise only hash and size are
            // noted, with no data. The receipt, checksum and gain shift stay as copied from the
            // record, and restoreAudio can fall back on that receipt.
            blob = receipt->hash;
            if (const auto it = context.history.blobs.find (receipt->hash); it != context.history.blobs.end())
                context.newBlobs[receipt->hash] = it->second;
            else
                context.newBlobs[receipt->hash] = HistoryBlob { receipt->hash, receipt->bytes, nullptr };
            return LoadResult::success();
        }

        if (buffer == nullptr)
            return LoadResult::failure (prefix + " has no audio");
        CheckpointBlobResult encoded;
        // The prefix tells the user which pad, or which pad's base, could not be encoded.
        if (auto result = encodeCheckpointBlob (*buffer, cacheKey, cacheToken, rate, context, encoded); ! result.ok)
            return LoadResult::failure (prefix + ": " + result.message);
        blob = encoded.hash;
        crc = encoded.crc32;
        gainShift = encoded.gainShift;
        // From here the blob stands for the audio. A receipt left in place could make restoreAudio
        // wait for older audio if the blob's data were missing, instead of reporting the loss.
        receipt.reset();
        return LoadResult::success();
    }

    /** The audio of one pad or base back from its blob, or marked as waiting for its receipt. */
    LoadResult restoreAudio (const History& history,
                             const juce::String& blob,
                             juce::uint32 crc,
                             juce::int64 lengthSamples,
                             int gainShift,
                             std::optional<Receipt>& receipt,
                             std::unique_ptr<juce::AudioBuffer<float>>& audio,
                             juce::uint32& channels,
                             bool& audioInvalid,
                             bool& receiptUnresolved,
                             juce::String& audioProblem)
    {
        // Blob data comes first; the receipt matters only when the name is empty or the history
        // has no data for it.
        if (const auto data = blob.isNotEmpty() ? history.findBlobData (blob) : nullptr)
        {
            juce::String message;
            if (! decodePadEntry (*data, crc, lengthSamples, gainShift, audio, message))
                return LoadResult::failure ("Checkpoint damaged");
            // The channel count is taken from the decoded audio, not from the stored record.
            channels = static_cast<juce::uint32> (audio->getNumChannels());
            receipt.reset();
            return LoadResult::success();
        }
        // With neither data nor receipt nothing could bring the audio back, so the whole restore
        // fails.
        if (! receipt.has_value())
            return LoadResult::failure ("Checkpoint audio\nmissing");
        // The two flags together mark audio that is waiting for its receipt, not damaged. Success
        // is returned so that the other pads are still restored.
        audioInvalid = true;
        receiptUnresolved = true;
        // Eight characters identify the receipt in a message: a hash starting "0123456789ab" shows
        // as "receipt missing (01234567)".
        audioProblem = "receipt missing (" + receipt->hash.substring (0, 8) + ")";
        return LoadResult::success();
    }
} // namespace

// Finds or makes the blob for one buffer and enters it in context.newBlobs. It tries the blob
// cache, then encodes, and prefers a block the history already holds. The result is filled in only
// on success.
LoadResult encodeCheckpointBlob (const juce::AudioBuffer<float>& buffer,
                                 const juce::String& cacheKey,
                                 juce::uint64 cacheToken,
                                 double rate,
                                 CheckpointBlobContext& context,
                                 CheckpointBlobResult& result)
{
    const auto key = makeEncodeKey (cacheKey, cacheToken, rate);
    const auto blobKey = key.text.isEmpty() ? juce::String() : key.text + "@" + juce::String (rate, 3);

    if (blobKey.isNotEmpty())
    {
        // A cache entry without data is treated as a miss and encoded again.
        if (const auto it = context.blobCache.find (blobKey); it != context.blobCache.end() && it->second.data != nullptr)
        {
            const auto& cached = it->second;
            result = { cached.hash, cached.crc32, cached.gainShift };
            // A cache hit must be entered as well, since newBlobs starts empty for each checkpoint
            // and would otherwise lack a blob that the pad names.
            context.newBlobs[cached.hash] = HistoryBlob { cached.hash, cached.bytes, cached.data };
            return LoadResult::success();
        }
    }

    EncodedEntry entry;
    if (auto encoded = encodeHashedEntry (buffer, key, context.encodeCache, entry); ! encoded.ok)
        return encoded;

    auto data = entry.bytes;
    if (auto existing = context.history.findBlobData (entry.contentHash))
        data = existing; // identical audio shares one block
    const auto size = static_cast<juce::int64> (data->getSize());
    context.newBlobs[entry.contentHash] = HistoryBlob { entry.contentHash, size, data };
    result = { entry.contentHash, entry.crc32, entry.gainShift };

    // The cache stores the block chosen above, so later hits share the history's copy too.
    if (blobKey.isNotEmpty())
        context.blobCache[blobKey] = CheckpointBlobCacheEntry { entry.contentHash, size, data, entry.crc32, entry.gainShift };
    return LoadResult::success();
}

// Fills out and newBlobs pad by pad and stops at the first pad whose audio cannot be taken. After
// a failure both may hold the pads done so far, so the caller must use them only when the result
// is ok.
LoadResult buildCheckpoint (const ProjectBundle& snapshot,
                            const juce::String& label,
                            const juce::String& createdAt,
                            const History& history,
                            EntryEncodeCache* encodeCache,
                            CheckpointBlobCache& blobCache,
                            Checkpoint& out,
                            std::map<juce::String, HistoryBlob>& newBlobs)
{
    out = Checkpoint();
    out.label = label;
    out.createdAt = createdAt;
    out.engineRate = snapshot.engineRate;
    out.embedSettings = snapshot.embedSettings;
    // Raises older versions to 4 and leaves newer ones alone: 3 becomes 4, 5 stays 5.
    out.formatVersion = juce::jmax (snapshot.formatVersion, 4);
    // Assigning a ValueTree shares its node instead of copying it, so a later edit to the
    // snapshot's tree would show in the checkpoint.
    out.state = snapshot.state;
    newBlobs.clear();

    CheckpointBlobContext context { blobCache, newBlobs, encodeCache, history };
    for (const auto& record : snapshot.pads)
    {
        CheckpointPad pad;
        pad.record = copyPadRecordMetadata (record);
        // A pad without its own rate takes the project's. The result is stored in the pad, so it
        // no longer depends on the snapshot: a rate of 0 in a 26040 project is recorded as 26040.
        const auto rate = record.engineRate > 0.0 ? record.engineRate : snapshot.engineRate;
        pad.record.engineRate = rate;
        const auto slot = "pad " + padSlotText (record.bank, record.pad);

        auto& own = pad.record;
        // The audio and cache key come from the original record, while the receipt, checksum and
        // gain shift are changed in the copy. The snapshot itself stays as it was.
        if (auto taken = takeAudio (slot,
                                    record.carriedOver,
                                    own.receipt,
                                    bufferOf (record.liveAudio, record.audio),
                                    record.cacheKey,
                                    record.cacheToken,
                                    rate,
                                    context,
                                    pad.blob,
                                    own.crc32,
                                    own.gainShift);
            ! taken.ok)
            return taken;

        // A base goes through the same steps with its own blob, and is encoded at its pad's rate.
        if (record.base.has_value())
        {
            const auto& source = *record.base;
            own.base = copyBaseRecord (source);
            auto& base = *own.base;
            if (auto taken = takeAudio (slot + " base",
                                        source.carriedOver,
                                        base.receipt,
                                        bufferOf (source.liveAudio, source.audio),
                                        source.cacheKey,
                                        source.cacheToken,
                                        rate,
                                        context,
                                        pad.baseBlob,
                                        base.crc32,
                                        base.gainShift);
                ! taken.ok)
                return taken;
        }
        out.pads.push_back (std::move (pad));
    }

    out.updateTexts();
    return LoadResult::success();
}

// Replaces the bundle's content with the checkpoint's. Blobs are looked up in history, while
// toInstall is the history the bundle holds afterwards. On each failing path the bundle is
// returned unchanged.
LoadResult applyCheckpointToBundle (ProjectBundle& bundle,
                                    const Checkpoint& checkpoint,
                                    const History& history,
                                    std::shared_ptr<const History> toInstall,
                                    const BundleValidator& validate)
{
    const auto damaged = LoadResult::failure ("Checkpoint damaged");
    if (toInstall == nullptr || ! checkpoint.state.isValid() || ! checkpoint.state.hasType (ids::projectState))
        return damaged;

    // The restored project keeps its current name and dates.
    auto stateCopy = checkpoint.state.createCopy();
    // The metadata is edited in the copy, so the checkpoint can be applied again with its own
    // values intact.
    auto metadata = stateCopy.getChildWithName (ids::metadata);
    if (! metadata.isValid())
    {
        metadata = juce::ValueTree (ids::metadata);
        stateCopy.appendChild (metadata, nullptr);
    }
    const auto current = bundle.state.isValid() ? bundle.state.getChildWithName (ids::metadata) : juce::ValueTree();
    // A checkpoint named "A" applied to a project now named "B" comes out as "B". A property the
    // current project lacks is removed, or the checkpoint's old value would come back.
    for (const auto& property : { ids::name, ids::createdAt, ids::modifiedAt })
    {
        if (current.isValid() && current.hasProperty (property))
            metadata.setProperty (property, current.getProperty (property), nullptr);
        else
            metadata.removeProperty (property, nullptr);
    }

    // Records are collected here and not in the bundle, so a damaged pad halfway through leaves
    // the project whole.
    std::vector<PadAudioRecord> rebuilt;
    rebuilt.reserve (checkpoint.pads.size());
    for (const auto& pad : checkpoint.pads)
    {
        auto record = copyPadRecordMetadata (pad.record);
        if (auto restored = restoreAudio (history,
                                          pad.blob,
                                          record.crc32,
                                          record.lengthSamples,
                                          record.gainShift,
                                          record.receipt,
                                          record.audio,
                                          record.channels,
                                          record.audioInvalid,
                                          record.receiptUnresolved,
                                          record.audioProblem);
            ! restored.ok)
            return restored;

        if (pad.record.base.has_value())
        {
            record.base = copyBaseRecord (*pad.record.base);
            auto& base = *record.base;
            if (auto restored = restoreAudio (history,
                                              pad.baseBlob,
                                              base.crc32,
                                              base.lengthSamples,
                                              base.gainShift,
                                              base.receipt,
                                              base.audio,
                                              base.channels,
                                              base.audioInvalid,
                                              base.receiptUnresolved,
                                              base.audioProblem);
                ! restored.ok)
                return restored;
        }
        rebuilt.push_back (std::move (record));
    }

    // The validator works on a scratch bundle that gets no decoded audio and its own copy of the
    // state. Its changes are discarded; only the comparison below matters, so whatever it repairs
    // does not reach the project.
    if (validate)
    {
        ProjectBundle scratch;
        copyBundleHeader (scratch, bundle);
        scratch.engineRate = checkpoint.engineRate;
        scratch.embedSettings = checkpoint.embedSettings;
        scratch.formatVersion = checkpoint.formatVersion;
        scratch.state = stateCopy.createCopy();
        for (const auto& record : rebuilt)
        {
            auto copy = copyPadRecordMetadata (record);
            // Set by hand so that the scratch records start with the same flags as the rebuilt
            // ones, which the comparison relies on.
            copy.audioInvalid = record.audioInvalid;
            if (record.base.has_value())
            {
                copy.base = copyBaseRecord (*record.base);
                copy.base->audioInvalid = record.base->audioInvalid;
            }
            scratch.pads.push_back (std::move (copy));
        }

        validate (scratch);

        // The comparison pairs records by index, so a changed count already means that the
        // validator refused something.
        if (scratch.pads.size() != rebuilt.size())
            return damaged;
        for (size_t index = 0; index < rebuilt.size(); ++index)
        {
            const auto& before = rebuilt[index];
            const auto& after = scratch.pads[index];
            // Only newly invalid audio counts as damage. A pad already waiting for its receipt was
            // invalid before and passes; one that was valid before and is invalid now fails.
            if (after.audioInvalid && ! before.audioInvalid)
                return damaged;
            if (before.base.has_value() && ! after.base.has_value())
                return damaged;
        }
    }

    // No check follows, so the bundle changes as a whole. The history goes last: if the checkpoint
    // belongs to the history the bundle holds until now, replacing it earlier could free the
    // checkpoint while its fields are still read.
    bundle.state = stateCopy;
    bundle.pads = std::move (rebuilt);
    bundle.engineRate = checkpoint.engineRate;
    bundle.embedSettings = checkpoint.embedSettings;
    bundle.formatVersion = checkpoint.formatVersion;
    bundle.history = std::move (toInstall);
    return LoadResult::success();
}
} // namespace tulo::project
