/*
 * Packs a set of files into one zip and puts it in place only once it is complete.
 * stemsArchiveBound first works out the largest possible result from file sizes and entry names,
 * so a set that could pass the limit is turned away early. writeStemsArchive then keeps a fixed
 * order: write a temporary file, close it, sync it to disk, rename it over the target.
 */
#include "project/document/StemsArchive.h"

#include "project/format/AtomicFileReplace.h"

#include <memory>

namespace tulo::project
{
namespace
{
    constexpr int compressionLevel = 6;
    constexpr int streamBufferBytes = 16384;
    constexpr std::int64_t localHeaderBytes = 30;
    constexpr std::int64_t directoryEntryBytes = 46;
    constexpr std::int64_t directoryEndBytes = 22;

    juce::String entryName (const juce::String& folderName, const juce::File& file)
    {
        return folderName + "/" + file.getFileName();
    }
} // namespace

std::int64_t stemsArchiveBound (const juce::Array<juce::File>& files, const juce::String& folderName)
{
    std::int64_t total = directoryEndBytes;
    for (const auto& file : files)
    {
        const auto size = juce::jmax<std::int64_t> (0, file.getSize());
        const auto nameBytes = static_cast<std::int64_t> (entryName (folderName, file).getNumBytesAsUTF8());
        // Deflate can grow data that does not compress: zlib's bound, rounded up.
        const auto deflated = size + size / 2048 + 64;
        // The name counts twice because a zip stores it in the local header and again in the
        // central directory. One 2048-byte file with a 10-byte entry name comes to 22 + 30 + 46 +
        // 20 + 2113 = 2231.
        total += localHeaderBytes + directoryEntryBytes + 2 * nameBytes + deflated;
    }
    return total;
}

LoadResult writeStemsArchive (const juce::File& zipTarget, const juce::Array<juce::File>& files)
{
    const auto failure = LoadResult::failure ("Could not write " + zipTarget.getFileName());
    const auto folderName = zipTarget.getFileNameWithoutExtension();

    // Past 4 GiB the writer would wrap its 32-bit sizes and offsets into a corrupt archive.
    if (stemsArchiveBound (files, folderName) > maxStemsArchiveBytes)
        return failure;

    juce::ZipFile::Builder builder;
    for (const auto& file : files)
        builder.addFile (file, compressionLevel, entryName (folderName, file));

    juce::TemporaryFile temp (zipTarget);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile(), streamBufferBytes);
        if (! stream->openedOk())
        {
            stream.reset();
            temp.deleteTemporaryFile();
            return failure;
        }
        const auto written = builder.writeToStream (*stream, nullptr);
        stream->flush();
        // Read after the flush, as buffered bytes may fail only there, and before the reset, which
        // ends the stream.
        const auto streamOk = stream->getStatus().wasOk();
        const auto size = stream->getPosition();
        stream.reset();
        // The finished size is checked too, because a file may have grown since its size was taken
        // for the bound.
        if (! written || ! streamOk || size > maxStemsArchiveBytes)
        {
            temp.deleteTemporaryFile();
            return failure;
        }
    }

    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // unwritten content.
    if (! syncPath (temp.getFile(), false) || ! replaceAtomically (temp.getFile(), zipTarget))
    {
        temp.deleteTemporaryFile();
        return failure;
    }
    return LoadResult::success();
}
} // namespace tulo::project
