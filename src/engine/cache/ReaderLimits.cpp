/*
 * Finds where the sample bytes begin in a WAV or AIFF stream. The 12-byte header decides the
 * container and its byte order, then a chunk walk continues from there to the chunk that holds the
 * audio. The caller's stream position is put back whatever the outcome.
 */
#include "engine/cache/ReaderLimits.h"

#include <cstring>

namespace tulo::readerLimits
{
namespace
{
    // More chunks than any real file carries before its data: a loop bound, not a format rule.
    constexpr int maxChunks = 4096;

    // Expects the stream just past the 12-byte header, at the first chunk's id.
    juce::int64 walkChunks (juce::InputStream& stream, bool bigEndian)
    {
        for (int chunk = 0; chunk < maxChunks; ++chunk)
        {
            char id[4] {};
            if (stream.read (id, 4) != 4)
                return -1;
            const auto size = static_cast<juce::uint32> (bigEndian ? stream.readIntBigEndian() : stream.readInt());
            const auto body = stream.getPosition();

            // The size is not used for this chunk, so a placeholder there does no harm.
            if (! bigEndian && std::memcmp (id, "data", 4) == 0)
                return body;
            if (bigEndian && std::memcmp (id, "SSND", 4) == 0)
            {
                // SSND starts with an offset to the first frame and a block size.
                const auto offset = static_cast<juce::uint32> (stream.readIntBigEndian());
                // With the body at 40 and an offset of 0, the audio starts at 48.
                return body + 8 + offset;
            }

            // Chunks are padded to even length: a size of 5 skips 6 bytes.
            if (! stream.setPosition (body + size + (size & 1)))
                return -1;
        }
        return -1;
    }
} // namespace

juce::int64 audioDataOffset (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    juce::int64 offset = -1;

    char header[12] {};
    if (stream.setPosition (0) && stream.read (header, 12) == 12)
    {
        const auto riff = std::memcmp (header, "RIFF", 4) == 0 || std::memcmp (header, "RF64", 4) == 0 || std::memcmp (header, "BW64", 4) == 0;
        const auto form = std::memcmp (header, "FORM", 4) == 0;
        if (riff && std::memcmp (header + 8, "WAVE", 4) == 0)
            offset = walkChunks (stream, false);
        else if (form && (std::memcmp (header + 8, "AIFF", 4) == 0 || std::memcmp (header + 8, "AIFC", 4) == 0))
            offset = walkChunks (stream, true);
    }

    stream.setPosition (start);
    return offset;
}
} // namespace tulo::readerLimits
