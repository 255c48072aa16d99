/*
 * Loads a project from a zip container, given as a file or as bytes in memory. The manifest is
 * read first and yields the pad records; then each pad's audio is read, then the optional entries
 * and the history, whose blobs can reuse data from the pad reads. A broken manifest fails the
 * load, while a damaged pad, history or optional entry is only marked or left empty. The result is
 * built in a local bundle and moved to the caller at the end.
 */
#include "project/format/ContainerReader.h"

#include "project/format/ContainerLimits.h"
#include "project/format/ContainerZip.h"
#include "project/format/FormatHelpers.h"
#include "project/format/History.h"
#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectManifest.h"
#include "project/format/SharedSampleStore.h"

#include <set>

namespace tulo::project
{
namespace
{
    constexpr int kFileBufferBytes = 16384;
    const char* const kHistoryIndex = "history/index.json";

    bool isUtf8 (const juce::MemoryBlock& bytes)
    {
        return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    }

    /** The entry as text; empty when it is not UTF-8, which the JSON readers then refuse. */
    juce::String textOf (const juce::MemoryBlock& bytes)
    {
        return isUtf8 (bytes) ? juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())) : juce::String();
    }

    /** "project.json" of the container into the bundle, which changes only on success. */
    LoadResult readManifest (ContainerZip& zip, ProjectBundle& bundle)
    {
        if (zip.getNumEntries() == 0)
            return LoadResult::failure ("Not a Tulo project (empty or unreadable container)");

        const auto manifestIndex = zip.indexOf ("project.json");
        // A container with "config.json" but no "project.json" gets a message that points to the
        // import instead.
        if (manifestIndex < 0)
            return LoadResult::failure (zip.has ("config.json") ? "Legacy web-Tulo file\nUse Import Legacy" : "Not a Tulo project\n(no project.json)");

        juce::MemoryBlock manifestBytes;
        if (auto read = readZipEntry (zip, manifestIndex, manifestBytes); ! read.ok)
            return LoadResult::failure ("project.json: " + read.message);
        // Checked before textOf, which would turn bad bytes into empty text and lose this clearer
        // message.
        if (! isUtf8 (manifestBytes))
            return LoadResult::failure ("project.json: not UTF-8 text");
        return readProjectJson (textOf (manifestBytes), bundle);
    }

    std::unique_ptr<juce::InputStream> openFile (const juce::File& file, LoadResult& failure)
    {
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        {
            failure = LoadResult::failure ("File not found: " + file.getFullPathName());
            return nullptr;
        }
        auto stream = std::make_unique<juce::FileInputStream> (file);
        if (! stream->openedOk())
        {
            failure = LoadResult::failure ("Not a Tulo project (empty or unreadable container)");
            return nullptr;
        }
        // The buffered stream takes over the released file stream and deletes it, as the last
        // argument asks.
        return std::make_unique<juce::BufferedInputStream> (stream.release(), kFileBufferBytes, true);
    }

    /** The entry's bytes when it exists, reads cleanly and, with an exact size, has it. */
    juce::MemoryBlock optionalEntry (ContainerZip& zip, const juce::String& name, size_t exactSize = 0)
    {
        juce::MemoryBlock bytes;
        // A missing, unreadable or wrongly sized entry gives an empty block, so it never stops the
        // load. An exact size of 0 accepts any length.
        if (const auto index = zip.indexOf (name); index >= 0 && readZipEntry (zip, index, bytes).ok)
            if (exactSize == 0 || bytes.getSize() == exactSize)
                return bytes;
        return {};
    }

    /** Keeps the last record of each pad, in order. Applying a project gives a pad the sound of
        its last record, so the earlier ones would only decode the same entry again. */
    void dropSupersededRecords (std::vector<PadAudioRecord>& pads)
    {
        std::set<std::pair<int, int>> seen;
        std::vector<bool> keep (pads.size());
        // Walking from the back, the first sight of a bank and pad pair is its last record. Pairs
        // (0,1), (0,2), (0,1) give keep = false, true, true and leave (0,2), (0,1). The test
        // before the decrement also copes with an empty list, where an unsigned index could not go
        // below zero.
        for (auto index = pads.size(); index-- > 0;)
            keep[index] = seen.insert ({ pads[index].bank, pads[index].pad }).second;
        size_t next = 0;
        for (size_t index = 0; index < pads.size(); ++index)
        {
            if (! keep[index])
                continue;
            if (next != index) // a record moved onto itself would lose its members
                pads[next] = std::move (pads[index]);
            ++next;
        }
        pads.erase (pads.begin() + static_cast<std::ptrdiff_t> (next), pads.end());
    }

    // Serves pads and bases alike, as both record types have the fields used here. Failure is
    // written into the record and not returned, so one bad entry does not end the load.
    template <typename Record>
    void readAudio (const PadEntryReadContext& context, Record& record, const juce::String& entryName)
    {
        std::unique_ptr<juce::AudioBuffer<float>> audio;
        juce::String message;
        bool receiptProblem = false;
        if (readPadEntry (context, entryName, record.receipt, record.crc32, record.lengthSamples, record.gainShift, audio, message, receiptProblem))
        {
            record.channels = static_cast<juce::uint32> (audio->getNumChannels());
            record.audio = std::move (audio);
            return;
        }
        record.audioInvalid = true;
        record.audioProblem = message;
        // Tells audio whose receipt could not be resolved from damaged audio; readContainer uses
        // the difference to decide about the base.
        record.receiptUnresolved = receiptProblem;
    }

    void readHistoryEntries (ContainerZip& zip, ProjectBundle& bundle, const juce::File* storeRoot, const LiveBlobRegistry& live)
    {
        juce::MemoryBlock indexBytes;
        if (! readZipEntry (zip, zip.indexOf (kHistoryIndex), indexBytes).ok)
        {
            // The project still loads without its history, and the flag lets the caller know that
            // one was there.
            bundle.historyUnreadable = true;
            return;
        }
        juce::String error;
        auto history = readHistoryIndex (textOf (indexBytes), error);
        if (history == nullptr)
        {
            bundle.historyUnreadable = true;
            return;
        }

        // Looks for each blob in three places: the registry shared with the pad reads, the
        // container, then the sample store. A blob found in none of them keeps its entry without
        // data, so its checkpoint is still listed.
        for (auto& [hash, blob] : history->blobs)
        {
            if (const auto it = live.blobs.find (hash); it != live.blobs.end() && static_cast<juce::int64> (it->second->getSize()) == blob.bytes)
            {
                blob.data = it->second;
                continue;
            }
            // The size in the zip directory is compared first, so an entry that cannot match is
            // not read. Then the bytes must match in length and hash, or the search goes on to the
            // store.
            if (const auto index = zip.indexOf ("history/blobs/" + hash + ".wav");
                index >= 0 && zip.entry (index)->uncompressedSize == blob.bytes)
            {
                juce::MemoryBlock bytes;
                if (zip.read (index, bytes, false).ok && static_cast<juce::int64> (bytes.getSize()) == blob.bytes
                    && contentHashHex (bytes) == hash)
                {
                    blob.data = std::make_shared<const juce::MemoryBlock> (std::move (bytes));
                    continue;
                }
            }
            if (storeRoot != nullptr)
            {
                juce::MemoryBlock fetched;
                if (SharedSampleStore (*storeRoot).readEntry (hash, blob.bytes, fetched).ok)
                {
                    blob.data = std::make_shared<const juce::MemoryBlock> (std::move (fetched));
                    // Noted so that the caller can tell blobs that came from the store from those
                    // the container supplied.
                    bundle.historyBlobsFromStore.insert (hash);
                }
            }
        }
        bundle.history = std::move (history);
    }
} // namespace

void LoadProgress::advance (int steps)
{
    // Reports each step singly and stops at the total, so the callback never sees a count beyond
    // it.
    for (int step = 0; step < steps && done < total; ++step)
    {
        ++done;
        if (callback)
            callback (done, total);
    }
}

bool isContainerSignature (const void* data, size_t size)
{
    // Four bytes are compared below, so shorter data is refused before it is read.
    if (data == nullptr || size < 4)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    return bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x03 && bytes[3] == 0x04;
}

LoadResult readContainer (ContainerZip& zip, ProjectBundle& out, const juce::File* sampleStoreRoot, const ReadProgressCallback& progressCallback)
{
    ProjectBundle bundle;
    if (auto manifest = readManifest (zip, bundle); ! manifest.ok)
        return manifest;

    // Must come before the total is counted, or dropped records would be counted and read.
    dropSupersededRecords (bundle.pads);

    LiveBlobRegistry live;
    // Must be set before the pad reads, which receive the registry through the context. Without a
    // history index no blob will be looked up in it.
    live.active = zip.has (kHistoryIndex);
    const PadEntryReadContext context { &zip, sampleStoreRoot, &live };

    LoadProgress progress { 0, 0, progressCallback };
    // A base is a second step: three pads, one of them with a base, make a total of 4.
    for (const auto& record : bundle.pads)
        progress.total += record.base.has_value() ? 2 : 1;
    if (progressCallback)
        progressCallback (0, progress.total);

    for (auto& record : bundle.pads)
    {
        // Whatever is skipped below, the count is settled at start + step. A pad with a base that
        // starts at 5 is settled at 7 even if neither entry was read.
        const auto start = progress.done;
        const auto step = record.base.has_value() ? 2 : 1;
        // Records already marked invalid by the manifest keep that mark and are not read.
        if (! record.audioInvalid)
        {
            readAudio (context, record, record.audioEntryPath());
            // The base is read if the pad's own audio was, or if that only lacks its receipt. With
            // damaged pad audio the base is left unread.
            if (! record.audioInvalid || record.receiptUnresolved)
            {
                progress.advance (1);
                if (record.base.has_value() && ! record.base->audioInvalid)
                    readAudio (context, *record.base, record.baseEntryPath());
            }
        }
        progress.settle (start + step);
    }

    bundle.legacyConfigJson = optionalEntry (zip, "legacy/config.json");
    bundle.diskImageSp12 = optionalEntry (zip, "sp12/original.sp12", static_cast<size_t> (ContainerLimits::sp12ImageBytes));
    bundle.diskImageHfe = optionalEntry (zip, "sp12/original.hfe", static_cast<size_t> (ContainerLimits::hfeImageBytes));
    // Runs after the pads so that blobs can share the blocks registered by then.
    if (live.active)
        readHistoryEntries (zip, bundle, sampleStoreRoot, live);
    bundle.sampleStoreAvailable = sampleStoreRoot != nullptr;

    // Until this line out is untouched, so a failed load leaves the caller's project as it was.
    out = std::move (bundle);
    return LoadResult::success();
}

LoadResult readBundleFromFile (ProjectBundle& out, const juce::File& file, const juce::File* sampleStoreRoot, const ReadProgressCallback& progress)
{
    auto failure = LoadResult::success();
    auto stream = openFile (file, failure);
    if (stream == nullptr)
        return failure;
    ContainerZip zip (std::move (stream));
    return readContainer (zip, out, sampleStoreRoot, progress);
}

// Reads just the manifest, without audio, history or disk images. The pad records come as the
// manifest lists them, so superseded ones are still included.
LoadResult readManifestFromFile (ProjectBundle& out, const juce::File& file)
{
    auto failure = LoadResult::success();
    auto stream = openFile (file, failure);
    if (stream == nullptr)
        return failure;
    ContainerZip zip (std::move (stream));
    ProjectBundle bundle;
    if (auto manifest = readManifest (zip, bundle); ! manifest.ok)
        return manifest;
    out = std::move (bundle);
    return LoadResult::success();
}

LoadResult decodeBundleBytes (ProjectBundle& out, const void* data, size_t size, const juce::File* sampleStoreRoot, const ReadProgressCallback& progress)
{
    if (data == nullptr || size == 0)
        return LoadResult::failure ("Not a Tulo project (empty data)");
    if (! isContainerSignature (data, size))
        return LoadResult::failure ("Not a Tulo project (bad container signature)");

    // The stream reads the caller's memory without copying it, so the data must stay valid and
    // unchanged until the call returns.
    ContainerZip zip (std::make_unique<juce::MemoryInputStream> (data, size, false));
    return readContainer (zip, out, sampleStoreRoot, progress);
}
} // namespace tulo::project
