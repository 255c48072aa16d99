#include "sampleproc/Mp3LengthHeader.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tulo::mp3LengthHeader
{
namespace
{
    constexpr int id3HeaderBytes = 10;
    constexpr int mostId3Tags = 8; // a writer that stacks more tags than this is no writer

    /** The bytes an ID3v2 tag at the start of `header` takes, header and footer included; 0
        when it is no tag. Its size is four 7-bit bytes ("syncsafe"). */
    juce::int64 id3TagBytes (const std::uint8_t* header)
    {
        if (std::memcmp (header, "ID3", 3) != 0 || header[3] == 0xff || header[4] == 0xff)
            return 0;
        juce::int64 size = 0;
        for (int i = 6; i < 10; ++i)
        {
            if ((header[i] & 0x80) != 0)
                return 0;
            size = (size << 7) | header[i];
        }
        const auto hasFooter = (header[5] & 0x10) != 0;
        return id3HeaderBytes + size + (hasFooter ? id3HeaderBytes : 0);
    }

    /** Where a Xing or Info header sits in a Layer III frame that starts with `header`: after
        the frame header, its CRC and the side information; -1 when the bytes are no Layer III
        frame header. */
    int xingOffset (const std::uint8_t* header)
    {
        if (header[0] != 0xff || (header[1] & 0xe0) != 0xe0)
            return -1;
        const auto version = (header[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const auto layer = (header[1] >> 1) & 3; // 1 Layer III
        const auto bitrateIndex = header[2] >> 4;
        const auto rateIndex = (header[2] >> 2) & 3;
        if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
            return -1;
        const auto hasCrc = (header[1] & 1) == 0;
        const auto mono = (header[3] >> 6) == 3;
        const auto sideInformation = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        return 4 + (hasCrc ? 2 : 0) + sideInformation;
    }

    bool readAt (juce::InputStream& stream, juce::int64 offset, void* destination, int bytes)
    {
        return offset >= 0 && stream.setPosition (offset) && stream.read (destination, bytes) == bytes;
    }

    bool findsFrameCount (juce::InputStream& stream)
    {
        juce::int64 offset = 0;
        std::array<std::uint8_t, id3HeaderBytes> tag {};
        for (int tags = 0; tags < mostId3Tags && readAt (stream, offset, tag.data(), id3HeaderBytes); ++tags)
        {
            const auto bytes = id3TagBytes (tag.data());
            if (bytes == 0)
                break;
            offset += bytes;
        }

        // The frame header, the CRC, the side information (at most 4 + 2 + 32 bytes), then
        // "Xing" or "Info" and the header's flags.
        std::array<std::uint8_t, 48> frame {};
        if (! readAt (stream, offset, frame.data(), static_cast<int> (frame.size())))
            return false;
        const auto at = xingOffset (frame.data());
        if (at < 0)
            return false;
        const auto* xing = frame.data() + at;
        if (std::memcmp (xing, "Xing", 4) != 0 && std::memcmp (xing, "Info", 4) != 0)
            return false;
        constexpr std::uint8_t framesFieldPresent = 0x01; // the lowest bit of the flags
        return (xing[7] & framesFieldPresent) != 0;
    }
} // namespace

bool statesExactLength (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto stated = findsFrameCount (stream);
    stream.setPosition (start);
    return stated;
}
} // namespace tulo::mp3LengthHeader
