/*
 * Writes a FLAC file of constant 16-bit samples byte by byte: a fixed 42-byte header, then one
 * small frame for each block of up to 65,535 sample frames. Each audio frame is put together in a
 * vector of its own, so that its checksums cover exactly what that vector holds, and is then
 * appended to the file.
 */
#include "sampleproc/ConstantFlacWriter.h"

#include <cstdint>
#include <vector>

namespace tulo::test
{
namespace
{
    constexpr int blockFramesOfConstantFlac = 65535; // the most a FLAC block holds
    constexpr std::int16_t constantLevel = 1000;

    std::uint8_t flacCrc8 (const std::vector<std::uint8_t>& bytes)
    {
        std::uint8_t crc = 0;
        for (const auto byte : bytes)
        {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint8_t> ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        return crc;
    }

    std::uint16_t flacCrc16 (const std::vector<std::uint8_t>& bytes)
    {
        std::uint16_t crc = 0;
        for (const auto byte : bytes)
        {
            crc = static_cast<std::uint16_t> (crc ^ (byte << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t> ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
        return crc;
    }

    /** A frame number in FLAC's UTF-8-like coding (up to 31 bits here). */
    void appendFrameNumber (std::vector<std::uint8_t>& out, std::uint32_t number)
    {
        if (number < 0x80)
        {
            out.push_back (static_cast<std::uint8_t> (number));
            return;
        }
        // 2 bytes carry 11 bits, and each further byte adds 5, up to 6 bytes.
        int bytes = 2;
        while (bytes < 6 && number >= (1u << (5 * bytes + 1)))
            ++bytes;
        std::vector<std::uint8_t> tail;
        for (int i = 1; i < bytes; ++i)
        {
            // Takes six bits at a time from the low end and puts them in front. 300 leaves 44 in
            // the tail (0xAC) and 4 for the lead, which becomes 0xC4.
            tail.insert (tail.begin(), static_cast<std::uint8_t> (0x80 | (number & 0x3f)));
            number >>= 6;
        }
        // The cast drops the bits of the shifted 0xff above the low byte, leaving just the length
        // marks.
        out.push_back (static_cast<std::uint8_t> ((0xff << (8 - bytes)) | number));
        out.insert (out.end(), tail.begin(), tail.end());
    }
} // namespace

// The rate comes before the channel count; both are ints, so swapped arguments would still
// compile. With no frames the result is the header alone.
juce::MemoryBlock constantFlacBytes (int rate, int channels, juce::int64 frames, bool statesLength)
{
    std::vector<std::uint8_t> out { 'f', 'L', 'a', 'C', 0x80, 0, 0, 34 }; // the last block: STREAMINFO
    const auto push16 = [&out] (int value)
    {
        out.push_back (static_cast<std::uint8_t> (value >> 8));
        out.push_back (static_cast<std::uint8_t> (value));
    };
    push16 (blockFramesOfConstantFlac);
    push16 (blockFramesOfConstantFlac);
    out.insert (out.end(), 6, 0); // frame sizes unknown
    const auto total = statesLength ? static_cast<std::uint64_t> (frames) : 0;
    // From the top: 20 bits of rate, 3 of channels less one, 5 of sample size less one and 36 of
    // length. 44,100 Hz in stereo begins 0A C4 42, followed by a byte whose upper half is F.
    const auto packed = (static_cast<std::uint64_t> (rate) << 44) | (static_cast<std::uint64_t> (channels - 1) << 41) | (std::uint64_t { 15 } << 36)
                        | (total & 0xfffffffffull);
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back (static_cast<std::uint8_t> (packed >> shift));
    out.insert (out.end(), 16, 0); // no MD5

    std::uint32_t number = 0;
    for (juce::int64 done = 0; done < frames; done += blockFramesOfConstantFlac, ++number)
    {
        const auto size = static_cast<int> (std::min<juce::int64> (blockFramesOfConstantFlac, frames - done));
        // Sync, fixed blocking; a 16-bit block size follows, the rate is STREAMINFO's;
        // independent channels of 16-bit samples.
        std::vector<std::uint8_t> frame { 0xff, 0xf8, 0x70, static_cast<std::uint8_t> (((channels - 1) << 4) | (4 << 1)) };
        appendFrameNumber (frame, number);
        frame.push_back (static_cast<std::uint8_t> ((size - 1) >> 8));
        frame.push_back (static_cast<std::uint8_t> (size - 1));
        // The checksum is worked out before push_back adds it, so it covers the header without
        // itself.
        frame.push_back (flacCrc8 (frame));
        for (int channel = 0; channel < channels; ++channel)
        {
            frame.push_back (0x00); // a constant subframe: its one value follows
            frame.push_back (static_cast<std::uint8_t> (constantLevel >> 8));
            frame.push_back (static_cast<std::uint8_t> (constantLevel & 0xff));
        }
        // Taken once, before either of its bytes is added; computing it again between the two
        // would include the first.
        const auto crc = flacCrc16 (frame);
        frame.push_back (static_cast<std::uint8_t> (crc >> 8));
        frame.push_back (static_cast<std::uint8_t> (crc));
        out.insert (out.end(), frame.begin(), frame.end());
    }
    return juce::MemoryBlock (out.data(), out.size());
}
} // namespace tulo::test
