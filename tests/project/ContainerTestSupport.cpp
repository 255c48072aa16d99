/*
 * Builds zip archives byte by byte, reads their central directories back, and makes the folders,
 * audio and project records that container tests work on. An entry's data must already be in its
 * stored form, so a method 8 entry goes through deflate before buildRawZip lays out the local
 * headers, the directory and the end record. listZip goes the other way, from the end record to
 * the directory, and takes nothing from the local headers. Apart from TestFolder, which owns a
 * directory on disk, the helpers just return values.
 */
#include "project/ContainerTestSupport.h"

#include "state/Identifiers.h"
#include "support/TemporaryFolder.h"

namespace tulo::test
{
namespace
{
    // The cast keeps the low 16 bits and JUCE writes them low byte first, as zip fields need:
    // 0x0314 goes out as 14 03.
    void put16 (juce::MemoryOutputStream& out, int value) { out.writeShort (static_cast<short> (value)); }
    void put32 (juce::MemoryOutputStream& out, juce::uint32 value) { out.writeInt (static_cast<int> (value)); }

    // Works on single bytes, so p needs no alignment, but four bytes must be readable. 50 4b 05 06
    // gives 0x06054b50.
    juce::uint32 read32 (const juce::uint8* p)
    {
        return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8) | (static_cast<juce::uint32> (p[2]) << 16)
               | (static_cast<juce::uint32> (p[3]) << 24);
    }
    int read16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }
} // namespace

juce::MemoryBlock buildRawZip (const std::vector<RawZipEntry>& entries)
{
    juce::MemoryBlock result;
    juce::MemoryOutputStream out (result, false);
    std::vector<juce::uint32> offsets;
    std::vector<juce::uint32> crcs;

    for (const auto& entry : entries)
    {
        // CRC and uncompressed size describe the plain bytes. A method 8 entry with uncompressed
        // left empty therefore records size 0 unless claimedSize is set.
        const auto& plain = entry.method == 8 ? entry.uncompressed : entry.data;
        const auto crc = entry.crc.value_or (project::crc32Of (plain));
        const auto size = entry.claimedSize.value_or (static_cast<juce::uint32> (plain.getSize()));
        // Taken before the signature is written, because the directory must point at the start of
        // the local header.
        offsets.push_back (static_cast<juce::uint32> (out.getPosition()));
        crcs.push_back (crc);
        put32 (out, 0x04034b50);
        put16 (out, 20);
        // Bit 11 declares the name to be UTF-8, which is how it is written below; its length
        // counts bytes, not characters.
        put16 (out, 1 << 11);
        put16 (out, entry.method);
        put16 (out, 0);
        put16 (out, 0);
        put32 (out, crc);
        // This stays the true stored length even when claimedSize is given, so only the
        // uncompressed size can be a false claim.
        put32 (out, static_cast<juce::uint32> (entry.data.getSize()));
        put32 (out, size);
        put16 (out, static_cast<int> (entry.name.getNumBytesAsUTF8()));
        put16 (out, 0);
        out.write (entry.name.toRawUTF8(), entry.name.getNumBytesAsUTF8());
        out.write (entry.data.getData(), entry.data.getSize());
    }

    const auto directoryStart = static_cast<juce::uint32> (out.getPosition());
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const auto& entry = entries[index];
        const auto& plain = entry.method == 8 ? entry.uncompressed : entry.data;
        put32 (out, 0x02014b50);
        put16 (out, entry.symbolicLink ? 0x0314 : 0x0014);
        put16 (out, 20);
        put16 (out, 1 << 11);
        put16 (out, entry.method);
        put16 (out, 0);
        put16 (out, 0);
        put32 (out, crcs[index]);
        put32 (out, static_cast<juce::uint32> (entry.data.getSize()));
        put32 (out, entry.claimedSize.value_or (static_cast<juce::uint32> (plain.getSize())));
        put16 (out, static_cast<int> (entry.name.getNumBytesAsUTF8()));
        put16 (out, 0);
        put16 (out, 0);
        put16 (out, 0);
        put16 (out, 0);
        // The upper 16 bits carry the Unix mode, here that of a symbolic link; readers take them
        // so because the high byte of 0x0314 names Unix as the host.
        put32 (out, entry.symbolicLink ? 0xA1ED0000u : 0u);
        put32 (out, offsets[index]);
        out.write (entry.name.toRawUTF8(), entry.name.getNumBytesAsUTF8());
    }
    // Taken before the end record, so the directory size does not include it.
    const auto directoryEnd = static_cast<juce::uint32> (out.getPosition());
    put32 (out, 0x06054b50);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, static_cast<int> (entries.size()));
    put16 (out, static_cast<int> (entries.size()));
    put32 (out, directoryEnd - directoryStart);
    put32 (out, directoryStart);
    put16 (out, 0);
    // The block can be larger than what was written while the stream grows; trimmed, it ends with
    // the 22 bytes of the end record.
    out.flush();
    result.setSize (out.getDataSize());
    return result;
}

RawZipEntry storedEntry (const juce::String& name, const juce::MemoryBlock& bytes)
{
    RawZipEntry entry;
    entry.name = name;
    entry.data = bytes;
    return entry;
}

RawZipEntry textEntry (const juce::String& name, const juce::String& text)
{
    return storedEntry (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::MemoryBlock deflate (const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock result;
    {
        juce::MemoryOutputStream out (result, false);
        // Raw deflate without a zlib or gzip header is what a zip entry holds.
        juce::GZIPCompressorOutputStream compressor (out, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        compressor.write (bytes.getData(), bytes.getSize());
        // JUCE's compressor finishes its stream on flush, so nothing may be written to it
        // afterwards.
        compressor.flush();
    }
    return result;
}

std::vector<ListedEntry> listZip (const juce::MemoryBlock& zip)
{
    std::vector<ListedEntry> listed;
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto size = zip.getSize();
    if (size < 22)
        return listed;
    // An end record without a comment takes 22 bytes, so the search starts there and moves back
    // over a possible comment.
    size_t end = size - 22;
    while (end > 0 && read32 (bytes + end) != 0x06054b50)
        --end;
    const auto count = read16 (bytes + end + 10);
    size_t at = read32 (bytes + end + 16);
    for (int index = 0; index < count && at + 46 <= size; ++index)
    {
        ListedEntry entry;
        entry.method = read16 (bytes + at + 10);
        entry.dosTime = read16 (bytes + at + 12);
        entry.dosDate = read16 (bytes + at + 14);
        entry.crc = read32 (bytes + at + 16);
        entry.compressedSize = read32 (bytes + at + 20);
        entry.uncompressedSize = read32 (bytes + at + 24);
        const auto nameLength = read16 (bytes + at + 28);
        entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + at + 46), nameLength);
        // Steps over the 46 fixed bytes, name, extra field and comment. buildRawZip writes neither
        // of the last two, so "a.txt" advances by 51.
        at += 46u + static_cast<size_t> (nameLength) + static_cast<size_t> (read16 (bytes + at + 30)) + static_cast<size_t> (read16 (bytes + at + 32));
        listed.push_back (entry);
    }
    return listed;
}

TestFolder::TestFolder (const juce::String& stem)
    : folder (tulo::test::createUniqueTemporaryFolder (stem))
{
    folder.createDirectory();
}

TestFolder::~TestFolder()
{
    folder.deleteRecursively();
}

// Each channel gets one cycle more than the one before, so swapped channels can be told apart.
// With 2 cycles in 8 frames, channel 0 peaks at frame 1 with the full level.
std::unique_ptr<juce::AudioBuffer<float>> sineBuffer (int channels, int frames, double cycles, float level)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        for (int frame = 0; frame < frames; ++frame)
            buffer->setSample (channel,
                               frame,
                               level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * (cycles + channel) * frame / frames)));
    return buffer;
}

project::PadAudioRecord padRecord (int bank, int pad, std::unique_ptr<juce::AudioBuffer<float>> audio)
{
    project::PadAudioRecord record;
    record.bank = bank;
    record.pad = pad;
    record.sourceRate = 26040.0;
    record.channels = static_cast<juce::uint32> (audio->getNumChannels());
    record.lengthSamples = audio->getNumSamples();
    record.source = "stock:test";
    // Moved last, since the channel count and length above are read through the pointer; audio
    // must not be null.
    record.audio = std::move (audio);
    return record;
}

project::ProjectBundle bundleWith (std::vector<project::PadAudioRecord> pads)
{
    project::ProjectBundle bundle;
    bundle.appName = "daw-Tulo";
    bundle.appVersion = "3.0.0";
    bundle.name = "Test";
    bundle.engineRate = 26040.0;
    bundle.state = juce::ValueTree (ids::projectState);
    bundle.pads = std::move (pads);
    return bundle;
}

juce::StringArray listFolder (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        names.add (file.getRelativePathFrom (folder));
    // The order of a folder scan is not fixed, so the names are sorted to make two listings
    // comparable.
    names.sort (false);
    return names;
}
} // namespace tulo::test
