#pragma once

#include "project/format/PadAudioEntry.h"
#include "project/format/ProjectBundle.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tulo::test
{
/** One entry of a zip built byte by byte, so a test can claim sizes and names a writer never would. */
struct RawZipEntry
{
    juce::String name;
    juce::MemoryBlock data; // as stored: deflated when method is 8
    int method = 0;
    std::optional<juce::uint32> claimedSize; // the uncompressed size to record; the data's own when absent
    std::optional<juce::uint32> crc; // the data's CRC-32 when absent (of the uncompressed bytes given)
    juce::MemoryBlock uncompressed; // what the CRC is taken of for a deflated entry
    bool symbolicLink = false;
};

juce::MemoryBlock buildRawZip (const std::vector<RawZipEntry>& entries);
RawZipEntry storedEntry (const juce::String& name, const juce::MemoryBlock& bytes);
RawZipEntry textEntry (const juce::String& name, const juce::String& text);
juce::MemoryBlock deflate (const juce::MemoryBlock& bytes);

/** What the central directory of a zip records for one entry. */
struct ListedEntry
{
    juce::String name;
    int method = 0;
    int dosTime = 0;
    int dosDate = 0;
    juce::uint32 crc = 0;
    juce::uint32 compressedSize = 0;
    juce::uint32 uncompressedSize = 0;
};

std::vector<ListedEntry> listZip (const juce::MemoryBlock& zip);

/** A folder of its own under the system's temporary folder, removed with the object. */
struct TestFolder
{
    explicit TestFolder (const juce::String& stem);
    ~TestFolder();
    juce::File folder;
};

/** A stereo buffer of a sine, levels within full scale. */
std::unique_ptr<juce::AudioBuffer<float>> sineBuffer (int channels, int frames, double cycles, float level = 0.5f);

/** A record at bank/pad with owned audio. */
project::PadAudioRecord padRecord (int bank, int pad, std::unique_ptr<juce::AudioBuffer<float>> audio);

/** A bundle with a project state tree, rate 26,040 and the given pads. */
project::ProjectBundle bundleWith (std::vector<project::PadAudioRecord> pads);

/** The file's names, relative, recursively: what a scan for stray output compares. */
juce::StringArray listFolder (const juce::File& folder);
} // namespace tulo::test
