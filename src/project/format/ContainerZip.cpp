/*
 * Reads entries out of a zip in a seekable stream and holds them to what the central directory
 * recorded. The constructor walks that directory for names and CRC-32 values, lets juce::ZipFile
 * parse the same stream, and pairs the two results by index. That index is what indexOf returns
 * and read expects. All reads of one container add to a single count of inflated bytes, which is
 * never lowered. Without a zip reader the container looks empty: lookups give -1 and reads fail.
 */
#include "project/format/ContainerZip.h"

#include "project/format/ContainerLimits.h"
#include "project/format/PadAudioEntry.h"

namespace tulo::project
{
namespace
{
    constexpr juce::uint32 kEndOfDirectory = 0x06054b50;
    constexpr juce::uint32 kDirectoryHeader = 0x02014b50;
    constexpr juce::int64 kEndSearchBytes = 1048576; // as far back as the framework looks
    constexpr int kChunkBytes = 65536;

    juce::uint32 littleEndian32 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8)
               | (static_cast<juce::uint32> (p[2]) << 16) | (static_cast<juce::uint32> (p[3]) << 24);
    }

    int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }
} // namespace

ContainerZip::ContainerZip (std::unique_ptr<juce::InputStream> stream)
    : source (std::move (stream))
{
    // No value leaves zip null and the container unreadable. An empty list is different: the zip
    // reader is still built, but its entries have no CRC, so only unchecked reads can succeed.
    const auto records = readDirectory();
    if (! records.has_value())
        return;

    // The reader refers to the stream without owning it. source is declared before zip, so the
    // reader is destroyed first.
    zip = std::make_unique<juce::ZipFile> (*source);
    directoryCrcs.assign (static_cast<size_t> (zip->getNumEntries()), std::nullopt);
    // An entry whose record does not line up with the framework's has no known CRC, and a
    // checked read of it fails.
    for (size_t index = 0; index < directoryCrcs.size() && index < records->size(); ++index)
        if (const auto* known = zip->getEntry (static_cast<int> (index)); known != nullptr && known->filename == (*records)[index].name)
            directoryCrcs[index] = (*records)[index].crc;
}

int ContainerZip::indexOf (const juce::String& name) const
{
    // When two entries share a name, the first in directory order wins.
    for (int index = 0; index < getNumEntries(); ++index)
        if (const auto* found = zip->getEntry (index); found != nullptr && ! found->isSymbolicLink && found->filename == name)
            return index;
    return -1;
}

// The framework's reader keeps no CRC, so the directory is walked here as well, the same way
// it walks it, so that record n here is its entry n.
std::optional<std::vector<ContainerZip::DirectoryRecord>> ContainerZip::readDirectory()
{
    std::vector<DirectoryRecord> records;
    auto& in = *source;
    const auto total = in.getTotalLength();

    // Succeeds only when the full size was read, so a range that runs past the end counts as a
    // failure.
    auto readAt = [&in] (juce::int64 position, void* into, int size)
    { return in.setPosition (juce::jmax<juce::int64> (0, position)) && in.read (into, size) == size; };

    // The end record: searched backwards over the last MiB in windows of 22 bytes.
    std::optional<juce::int64> directoryStart;
    int count = 0;
    juce::uint8 window[32] = {};
    auto position = total;
    const auto lowest = juce::jmax<juce::int64> (0, total - kEndSearchBytes);
    while (position > lowest && ! directoryStart.has_value())
    {
        position = juce::jmax<juce::int64> (0, position - 22);
        // Carries the first 4 bytes of the later window over, so a signature that straddles two
        // windows is still found. With 100 bytes in total, the windows start at 78 and 56; a
        // signature at 76 is matched at i = 20 from bytes 76 to 79.
        std::memcpy (window + 22, window, 4);
        if (! readAt (position, window, 22))
            return records;
        for (int i = 0; i < 22; ++i)
        {
            if (littleEndian32 (window + i) != kEndOfDirectory)
                continue;
            // A short read leaves the window's older bytes in place, as the framework's does.
            in.setPosition (position + i);
            in.read (window, 22);
            // In the end record the entry count sits at byte 10 and the directory's offset at byte
            // 16.
            count = littleEndian16 (window + 10);
            auto offset = static_cast<juce::int64> (littleEndian32 (window + 16));
            juce::uint8 signature[4];
            // When no directory header stands at the recorded offset, one that starts 4 bytes
            // earlier is accepted. If neither place has one, the recorded offset stays.
            if (offset >= 4 && ! (readAt (offset, signature, 4) && littleEndian32 (signature) == kDirectoryHeader))
                if (readAt (offset - 4, signature, 4) && littleEndian32 (signature) == kDirectoryHeader)
                    offset -= 4;
            directoryStart = offset;
            break;
        }
    }
    if (! directoryStart.has_value() || *directoryStart < 0 || *directoryStart >= total)
        return records;

    juce::MemoryBlock directory;
    const auto size = static_cast<size_t> (total - *directoryStart);
    in.setPosition (*directoryStart);
    if (in.readIntoMemoryBlock (directory, static_cast<ssize_t> (size)) != size)
        return records;

    const auto* bytes = static_cast<const juce::uint8*> (directory.getData());
    size_t at = 0;
    // The count is only an upper bound: the walk stops at the first record that does not fit in
    // the bytes read, and keeps the records before it.
    for (int index = 0; index < count; ++index)
    {
        if (at + 46 > size)
            break;
        const auto nameLength = static_cast<size_t> (littleEndian16 (bytes + at + 28));
        if (at + 46 + nameLength > size)
            break;
        const auto* name = reinterpret_cast<const char*> (bytes + at + 46);
        if (! juce::CharPointer_UTF8::isValidString (name, static_cast<int> (nameLength)))
            return std::nullopt;
        records.push_back ({ juce::String::fromUTF8 (name, static_cast<int> (nameLength)), littleEndian32 (bytes + at + 16) });
        // A record is 46 fixed bytes, then name, extra field and comment. A 12-byte name with
        // nothing after it puts the next record 58 bytes on.
        at += 46 + nameLength + static_cast<size_t> (littleEndian16 (bytes + at + 30)) + static_cast<size_t> (littleEndian16 (bytes + at + 32));
    }
    return records;
}

LoadResult ContainerZip::read (int index, juce::MemoryBlock& out, bool checkCrc)
{
    // Cleared first, so a failed read leaves the caller with an empty block, not with earlier
    // contents.
    out.reset();
    const auto* found = entry (index);
    if (found == nullptr)
        return LoadResult::failure ("could not open zip entry");
    const auto recorded = found->uncompressedSize;
    if (recorded > ContainerLimits::maxEntryBytes)
        return LoadResult::failure ("zip entry too large");

    std::unique_ptr<juce::InputStream> stream (zip->createStreamForEntry (index));
    if (stream == nullptr)
        return LoadResult::failure ("could not open zip entry");

    // The directory's size is a claim: memory follows the bytes that really arrive.
    juce::MemoryBlock block;
    size_t used = 0;
    juce::HeapBlock<char> chunk (static_cast<size_t> (kChunkBytes));
    for (;;)
    {
        const auto got = stream->read (chunk.get(), kChunkBytes);
        if (got <= 0)
            break;
        const auto next = static_cast<juce::int64> (used) + got;
        // Counted before the checks, so failed and repeated reads use up the container's allowance
        // too.
        inflatedBytes += got;
        if (next > ContainerLimits::maxEntryBytes || inflatedBytes > ContainerLimits::maxContainerBytes)
            return LoadResult::failure ("zip entry too large");
        if (next > recorded)
            return LoadResult::failure ("zip entry damaged");
        if (static_cast<size_t> (next) > block.getSize())
        {
            // Never beyond the recorded size, which a longer entry fails above anyway.
            const auto grown = juce::jmax (next, static_cast<juce::int64> (block.getSize()) * 2, static_cast<juce::int64> (kChunkBytes));
            // With recorded = 200000 and full chunks, the block grows to 65536, then 131072, then
            // 200000, where doubling alone would give 262144. It still holds next, which was
            // checked against recorded above.
            block.setSize (static_cast<size_t> (juce::jmin (grown, recorded)));
        }
        std::memcpy (static_cast<char*> (block.getData()) + used, chunk.get(), static_cast<size_t> (got));
        used = static_cast<size_t> (next);
    }
    block.setSize (used);

    // Catches an entry that ends early; one that runs long was stopped in the loop.
    if (static_cast<juce::int64> (used) != recorded)
        return LoadResult::failure ("zip entry damaged");
    if (checkCrc)
    {
        // The index is in range here: entry found it, and the list has one slot for each of the
        // reader's entries.
        const auto& expected = directoryCrcs[static_cast<size_t> (index)];
        if (! expected.has_value() || *expected != crc32Of (block))
            return LoadResult::failure ("zip entry damaged");
    }

    out = std::move (block);
    return LoadResult::success();
}

LoadResult readZipEntry (ContainerZip& zip, int index, juce::MemoryBlock& out)
{
    return zip.read (index, out, true);
}
} // namespace tulo::project
