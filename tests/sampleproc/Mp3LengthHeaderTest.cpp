#include "sampleproc/Mp3LengthHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tulo;

namespace
{
/** One Layer III frame of 417 bytes whose header is the four bytes given, with `tag` ("Xing",
    "Info", "VBRI" or none) at `offset` and, after it, the flags word. */
std::vector<std::uint8_t> headerFrame (std::initializer_list<std::uint8_t> header, const char* tag, int offset, std::uint8_t flags = 0x0f)
{
    std::vector<std::uint8_t> frame (417, 0);
    std::copy (header.begin(), header.end(), frame.begin());
    if (tag != nullptr)
    {
        std::memcpy (frame.data() + offset, tag, 4);
        frame[(size_t) offset + 7] = flags;
    }
    return frame;
}

/** An ID3v2.4 tag of `size` bytes of body (its size in four 7-bit bytes). */
std::vector<std::uint8_t> id3Tag (int size)
{
    std::vector<std::uint8_t> tag { 'I', 'D', '3', 4, 0, 0 };
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back (static_cast<std::uint8_t> ((size >> shift) & 0x7f));
    tag.resize (tag.size() + (size_t) size, 0);
    return tag;
}

std::vector<std::uint8_t> joined (std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}
} // namespace

// The header LAME writes sits after the side information, whose size depends on the MPEG
// version, the channels and a CRC; tags and junk before the first frame, and the header that
// libmpg123 does not read (VBRI), leave the length an estimate.
TEST (Mp3LengthHeader, StatesTheLengthOnlyWhereTheDecoderReadsAFrameCount)
{
    const std::initializer_list<std::uint8_t> mpeg1Mono { 0xff, 0xfb, 0x90, 0xc4 };
    const std::initializer_list<std::uint8_t> mpeg1Stereo { 0xff, 0xfb, 0x90, 0x44 };
    const std::initializer_list<std::uint8_t> mpeg1StereoCrc { 0xff, 0xfa, 0x90, 0x44 };
    const std::initializer_list<std::uint8_t> mpeg2Mono { 0xff, 0xf3, 0x90, 0xc4 };
    const std::initializer_list<std::uint8_t> mpeg25Stereo { 0xff, 0xe3, 0x90, 0x44 };
    const std::initializer_list<std::uint8_t> layer2 { 0xff, 0xfd, 0x90, 0x44 };
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool stated;
    } cases[] = {
        { "Xing, MPEG-1 mono", headerFrame (mpeg1Mono, "Xing", 4 + 17), true },
        { "Info, MPEG-1 stereo", headerFrame (mpeg1Stereo, "Info", 4 + 32), true },
        { "Xing after a CRC", headerFrame (mpeg1StereoCrc, "Xing", 4 + 2 + 32), true },
        { "Xing, MPEG-2 mono", headerFrame (mpeg2Mono, "Xing", 4 + 9), true },
        { "Xing, MPEG-2.5 stereo", headerFrame (mpeg25Stereo, "Xing", 4 + 17), true },
        { "Xing after two ID3v2 tags", joined ({ id3Tag (300), id3Tag (20), headerFrame (mpeg1Mono, "Xing", 4 + 17) }), true },
        { "Xing without its frame count", headerFrame (mpeg1Mono, "Xing", 4 + 17, 0x0e), false },
        { "Xing where a stereo frame's side information is", headerFrame (mpeg1Mono, "Xing", 4 + 32), false },
        { "no header", headerFrame (mpeg1Mono, nullptr, 0), false },
        { "VBRI", headerFrame (mpeg1Stereo, "VBRI", 4 + 32), false },
        { "Layer II", headerFrame (layer2, "Xing", 4 + 32), false },
        { "junk before the frame", joined ({ { 0, 0, 0 }, headerFrame (mpeg1Mono, "Xing", 4 + 17) }), false },
        { "a cut tag", id3Tag (300), false },
        { "nothing", {}, false },
    };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream stream (c.bytes.data(), c.bytes.size(), false);
        stream.setPosition (std::min<juce::int64> (5, (juce::int64) c.bytes.size()));
        EXPECT_EQ (mp3LengthHeader::statesExactLength (stream), c.stated) << c.what;
        EXPECT_EQ (stream.getPosition(), std::min<juce::int64> (5, (juce::int64) c.bytes.size())) << c.what << ": the stream is left where it was";
    }
}
