/*
 * Builds FLAC files in memory, bit by bit, from constant subframes, and can widen them with
 * padding. A bit writer collects the header and then one frame after another, and each frame's two
 * checksums are computed over the bytes already written for it. The padding step works on such a
 * finished file and relies on its exact layout.
 */
#include "sampleproc/ConstantFlac.h"

#include <algorithm>
#include <vector>

namespace tulo::test
{
namespace
{
    constexpr int blockFrames = 65535;

    /** Bits written most significant first, as FLAC stores them. */
    struct BitWriter
    {
        std::vector<std::uint8_t> bytes;
        // 8 means that the last byte is full, or that there is none yet, so the next bit opens a
        // new one.
        int bitsInLast = 8;

        void put (std::uint64_t value, int bits)
        {
            // Takes the lowest `bits` bits of the value, highest first: 1 in one bit and then 0 in
            // seven make the byte 0x80.
            for (int bit = bits - 1; bit >= 0; --bit)
            {
                if (bitsInLast == 8)
                {
                    bytes.push_back (0);
                    bitsInLast = 0;
                }
                bytes.back() |= (std::uint8_t) (((value >> bit) & 1u) << (7 - bitsInLast));
                ++bitsInLast;
            }
        }
    };

    std::uint8_t crc8 (const std::uint8_t* data, size_t size)
    {
        std::uint8_t crc = 0;
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        return crc;
    }

    std::uint16_t crc16 (const std::uint8_t* data, size_t size)
    {
        std::uint16_t crc = 0;
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= (std::uint16_t) (data[i] << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (std::uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
        return crc;
    }

    /** A frame number in FLAC's UTF-8-like coding. */
    void putFrameNumber (BitWriter& out, std::uint32_t number)
    {
        if (number < 0x80)
        {
            out.put (number, 8);
            return;
        }
        // One continuation byte carries 11 bits, and each further one adds 5. For 200 one is
        // enough: the lead is 0xC0 | 3 = 0xC3 and the next byte 0x80 | 8 = 0x88.
        int continuation = 1;
        while (continuation < 5 && number >= (1u << (6 + 5 * continuation)))
            ++continuation;
        const auto lead = (0xFFu << (7 - continuation)) & 0xFFu;
        out.put (lead | (number >> (6 * continuation)), 8);
        for (int i = continuation - 1; i >= 0; --i)
            out.put (0x80u | ((number >> (6 * i)) & 0x3Fu), 8);
    }
} // namespace

juce::MemoryBlock constantFlacBytes (int channels, int rate, std::int64_t frames, bool statesLength, std::int16_t value)
{
    BitWriter out;
    out.put (0x664C6143, 32); // "fLaC"
    out.put (1, 1); // the last metadata block
    out.put (0, 7); // STREAMINFO
    // The length of the block's body in bytes; the fields from here to the end of the MD5 add up
    // to 272 bits.
    out.put (34, 24);
    out.put (blockFrames, 16);
    out.put (blockFrames, 16);
    out.put (0, 24); // frame sizes unknown
    out.put (0, 24);
    // 20 bits hold rates up to 1,048,575 Hz; higher bits would be dropped.
    out.put ((std::uint64_t) rate, 20);
    out.put ((std::uint64_t) channels - 1, 3);
    out.put (15, 5); // 16 bits
    out.put (statesLength ? (std::uint64_t) frames : 0, 36);
    out.put (0, 64); // no MD5
    out.put (0, 64);

    std::uint32_t number = 0;
    for (std::int64_t start = 0; start < frames; start += blockFrames, ++number)
    {
        // The last frame takes what is left: 100,000 frames make blocks of 65,535 and 34,465.
        const auto length = (int) std::min<std::int64_t> (blockFrames, frames - start);
        // Each frame fills whole bytes, so the next one starts on a byte boundary and the
        // checksums can run over bytes from here.
        const auto frameStart = out.bytes.size();
        out.put (0x3FFE, 14); // sync
        out.put (0, 1);
        out.put (0, 1); // fixed block size
        out.put (7, 4); // block size as 16 bits after the header
        out.put (0, 4); // rate from STREAMINFO
        out.put ((std::uint64_t) channels - 1, 4); // independent channels
        out.put (4, 3); // 16 bits
        out.put (0, 1);
        putFrameNumber (out, number);
        // Stored less one, as the format asks.
        out.put ((std::uint64_t) length - 1, 16);
        out.put (crc8 (out.bytes.data() + frameStart, out.bytes.size() - frameStart), 8);
        for (int c = 0; c < channels; ++c)
        {
            out.put (0, 8); // a constant subframe, no wasted bits
            out.put ((std::uint16_t) value, 16);
        }
        // Covers the whole frame, including the header's own checksum, so it has to come last.
        out.put (crc16 (out.bytes.data() + frameStart, out.bytes.size() - frameStart), 16);
    }
    return juce::MemoryBlock (out.bytes.data(), out.bytes.size());
}

juce::MemoryBlock withPaddingBlocks (const juce::MemoryBlock& flac, int blocks, int blockBytes)
{
    // Without padding the file must stay as it is: clearing the flag below would leave no block
    // marked as the last.
    if (blocks <= 0)
        return flac;
    // "fLaC", then STREAMINFO (marked as the last block) and the frames.
    constexpr size_t streamInfoEnd = 4 + 4 + 34;
    const auto* bytes = static_cast<const std::uint8_t*> (flac.getData());
    juce::MemoryOutputStream out;
    out.write (bytes, 4);
    // Clears the top bit, which marks the last metadata block; otherwise a decoder would take the
    // padding for audio.
    out.writeByte ((char) (bytes[4] & 0x7F));
    out.write (bytes + 5, streamInfoEnd - 5);
    const std::vector<char> zeros ((size_t) blockBytes, 0);
    for (int block = 0; block < blocks; ++block)
    {
        // Type 1, with the top bit set on the final block only: two blocks start with 0x01 and
        // 0x81.
        out.writeByte ((char) (1 | (block == blocks - 1 ? 0x80 : 0))); // PADDING
        out.writeByte ((char) ((blockBytes >> 16) & 0xFF));
        out.writeByte ((char) ((blockBytes >> 8) & 0xFF));
        out.writeByte ((char) (blockBytes & 0xFF));
        out.write (zeros.data(), zeros.size());
    }
    out.write (bytes + streamInfoEnd, flac.getSize() - streamInfoEnd);
    return out.getMemoryBlock();
}
} // namespace tulo::test
