/*
 * Turns two channels of doubles into a complete stereo WAV file, as 16-bit integers or 32-bit
 * floats. The sizes are worked out first, because the header states them ahead of the samples.
 * Small helpers then append header and interleaved samples to one byte buffer, low byte first, and
 * that buffer goes to disk in a single write. Nothing is kept between calls.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

/* Stereo WAV files (44,100 Hz unless told), byte by byte, so that the output does not depend on the host's
   byte order or on any library. */
namespace irgen
{
enum class SampleFormat
{
    pcm16,
    float32
};

class WavWriter
{
public:
    static constexpr std::uint32_t rate = 44100;
    static constexpr std::uint16_t numChannels = 2;

    /** Writes the two channels (of equal length, in -1..1) and returns false on a write error. */
    static bool write (const std::string& path, const std::vector<double>& left, const std::vector<double>& right, SampleFormat format,
                       std::uint32_t sampleRate = rate)
    {
        // The left channel alone sets the length; the right one is read with the same index and
        // must not be shorter.
        const auto frames = static_cast<std::uint32_t> (left.size());
        const auto isFloat = format == SampleFormat::float32;
        const std::uint16_t bytesPerSample = isFloat ? 4 : 2;
        const std::uint32_t dataBytes = frames * numChannels * bytesPerSample;

        std::vector<unsigned char> bytes;
        auto text = [&] (const char* fourCc)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back (static_cast<unsigned char> (fourCc[i]));
        };
        auto u16 = [&] (std::uint32_t v)
        {
            bytes.push_back (static_cast<unsigned char> (v & 0xff));
            bytes.push_back (static_cast<unsigned char> ((v >> 8) & 0xff));
        };
        auto u32 = [&] (std::uint32_t v)
        {
            u16 (v & 0xffff);
            u16 (v >> 16);
        };

        // A float file carries the extended format chunk and the fact chunk that non-PCM
        // formats require.
        const std::uint32_t fmtBytes = isFloat ? 18 : 16;
        const std::uint32_t factBytes = isFloat ? 12 : 0;

        text ("RIFF");
        // Counts everything after this field: "WAVE", then each chunk with its 8-byte header. For
        // 15447 float frames that is 4 + 26 + 12 + 8 + 123576 = 123626.
        u32 (4 + (8 + fmtBytes) + factBytes + (8 + dataBytes));
        text ("WAVE");
        text ("fmt ");
        u32 (fmtBytes);
        u16 (isFloat ? 3 : 1);
        u16 (numChannels);
        u32 (sampleRate);
        u32 (sampleRate * numChannels * bytesPerSample);
        u16 (static_cast<std::uint32_t> (numChannels * bytesPerSample));
        u16 (static_cast<std::uint32_t> (bytesPerSample * 8));
        if (isFloat)
        {
            // An extension size of zero, the two bytes that bring the format chunk to 18.
            u16 (0);
            text ("fact");
            u32 (4);
            u32 (frames);
        }
        text ("data");
        u32 (dataBytes);

        for (std::uint32_t i = 0; i < frames; ++i)
        {
            for (const auto* channel : { &left, &right })
            {
                const auto value = (*channel)[i];
                if (isFloat)
                {
                    const auto f = static_cast<float> (value);
                    std::uint32_t word = 0;
                    std::memcpy (&word, &f, sizeof (word));
                    u32 (word);
                }
                else
                {
                    // Rounds to the nearest step, so 0.5 becomes 16384 and -1.0 becomes -32767.
                    // The limits must be applied before the cast, because converting an
                    // out-of-range double to a 16-bit integer is undefined.
                    auto scaled = std::floor (value * 32767.0 + 0.5);
                    scaled = scaled > 32767.0 ? 32767.0 : (scaled < -32768.0 ? -32768.0 : scaled);
                    u16 (static_cast<std::uint32_t> (static_cast<std::uint16_t> (static_cast<std::int16_t> (scaled))));
                }
            }
        }

        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        return static_cast<bool> (file);
    }
};
} // namespace irgen
