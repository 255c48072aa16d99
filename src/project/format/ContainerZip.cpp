#include "project/format/ContainerZip.h"

#include "project/format/PadAudioEntry.h"

namespace tulo::project
{
namespace
{
    constexpr juce::uint32 kEndOfDirectory = 0x06054b50;
    constexpr juce::uint32 kDirectoryHeader = 0x02014b50;
    constexpr juce::int64 kEndSearchBytes = 65535 + 22; // the longest comment and the record
    constexpr int kChunkBytes = 65536;

    juce::uint32 littleEndian32 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8)
               | (static_cast<juce::uint32> (p[2]) << 16) | (static_cast<juce::uint32> (p[3]) << 24);
    }

    int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }
} // namespace

ContainerZip::ContainerZip (std::unique_ptr<juce::InputStream> stream)
    : source (std::move (stream)), zip (*source)
{
    readDirectoryCrcs();
}

int ContainerZip::indexOf (const juce::String& name) const
{
    for (int index = 0; index < zip.getNumEntries(); ++index)
        if (const auto* found = zip.getEntry (index); found != nullptr && ! found->isSymbolicLink && found->filename == name)
            return index;
    return -1;
}

// The framework's reader keeps no CRC, so the directory is walked once more; an entry whose
// record does not line up with the framework's has no known CRC, and a checked read fails.
void ContainerZip::readDirectoryCrcs()
{
    directoryCrcs.assign (static_cast<size_t> (zip.getNumEntries()), std::nullopt);
    const auto total = source->getTotalLength();
    if (total < 22 || directoryCrcs.empty())
        return;

    const auto tailStart = juce::jmax<juce::int64> (0, total - kEndSearchBytes);
    juce::MemoryBlock tail;
    source->setPosition (tailStart);
    if (source->readIntoMemoryBlock (tail, static_cast<ssize_t> (total - tailStart)) != static_cast<size_t> (total - tailStart))
        return;

    const auto* bytes = static_cast<const juce::uint8*> (tail.getData());
    std::optional<juce::int64> directoryStart;
    for (auto at = static_cast<juce::int64> (tail.getSize()) - 22; at >= 0; --at)
    {
        if (littleEndian32 (bytes + at) == kEndOfDirectory)
        {
            directoryStart = static_cast<juce::int64> (littleEndian32 (bytes + at + 16));
            break;
        }
    }
    if (! directoryStart.has_value() || *directoryStart >= total)
        return;

    auto readAt = [this] (juce::int64 position, void* into, int size)
    { return source->setPosition (position) && source->read (into, size) == size; };

    juce::uint8 header[46];
    if (*directoryStart >= 4 && (! readAt (*directoryStart, header, 4) || littleEndian32 (header) != kDirectoryHeader))
        if (readAt (*directoryStart - 4, header, 4) && littleEndian32 (header) == kDirectoryHeader)
            *directoryStart -= 4;

    auto position = *directoryStart;
    for (size_t index = 0; index < directoryCrcs.size(); ++index)
    {
        if (! readAt (position, header, 46) || littleEndian32 (header) != kDirectoryHeader)
            return;
        const auto nameLength = littleEndian16 (header + 28);
        juce::HeapBlock<char> name (static_cast<size_t> (nameLength) + 1, true);
        if (nameLength > 0 && ! readAt (position + 46, name.get(), nameLength))
            return;
        const auto* known = zip.getEntry (static_cast<int> (index));
        if (known == nullptr || known->filename != juce::String::fromUTF8 (name.get(), nameLength))
            return;
        directoryCrcs[index] = littleEndian32 (header + 16);
        position += 46 + nameLength + littleEndian16 (header + 30) + littleEndian16 (header + 32);
    }
}

LoadResult ContainerZip::read (int index, juce::MemoryBlock& out, bool checkCrc)
{
    out.reset();
    const auto* found = zip.getEntry (index);
    if (found == nullptr)
        return LoadResult::failure ("could not open zip entry");
    const auto recorded = found->uncompressedSize;
    if (recorded > kMaxEntryBytes)
        return LoadResult::failure ("zip entry too large");

    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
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
        inflatedBytes += got;
        if (next > kMaxEntryBytes || inflatedBytes > kMaxInflatedBytes)
            return LoadResult::failure ("zip entry too large");
        if (next > recorded)
            return LoadResult::failure ("zip entry damaged");
        if (static_cast<size_t> (next) > block.getSize())
            block.setSize (juce::jmax (static_cast<size_t> (next), block.getSize() * 2, static_cast<size_t> (kChunkBytes)));
        std::memcpy (static_cast<char*> (block.getData()) + used, chunk.get(), static_cast<size_t> (got));
        used = static_cast<size_t> (next);
    }
    block.setSize (used);

    if (static_cast<juce::int64> (used) != recorded)
        return LoadResult::failure ("zip entry damaged");
    if (checkCrc)
    {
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
