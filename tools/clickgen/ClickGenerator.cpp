// Writes the metronome's classic click, "metronome-classic.wav", into the folder given as
// the only argument: a mono 16-bit 44,100 Hz WAV of 2,646 samples (60 ms), a plain 44-byte
// header and the samples, 5,336 bytes. The click is a struck wood block: two damped partials
// over a short burst of noise from a fixed seed, so every build writes the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t rate = 44100;
constexpr std::uint32_t frames = 2646;

std::vector<double> synthesise()
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    std::vector<double> samples (frames);
    std::uint32_t noise = 0x2545F491u;
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        const auto t = static_cast<double> (i) / rate;
        const auto body = 0.62 * std::sin (twoPi * 1720.0 * t) * std::exp (-t / 0.011)
                          + 0.28 * std::sin (twoPi * 2960.0 * t) * std::exp (-t / 0.006);
        noise = noise * 1664525u + 1013904223u;
        const auto white = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
        const auto strike = 0.18 * white * std::exp (-t / 0.0015);
        const auto attack = i < 22 ? static_cast<double> (i) / 22.0 : 1.0; // 0.5 ms: no step at the start
        const auto tail = i + 220 >= frames ? static_cast<double> (frames - i) / 220.0 : 1.0; // 5 ms out
        samples[i] = (body + strike) * attack * tail;
    }
    return samples;
}

bool writeWav (const std::string& path, const std::vector<double>& samples)
{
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

    const auto dataBytes = static_cast<std::uint32_t> (samples.size() * 2);
    text ("RIFF");
    u32 (36 + dataBytes);
    text ("WAVE");
    text ("fmt ");
    u32 (16);
    u16 (1); // PCM
    u16 (1); // mono
    u32 (rate);
    u32 (rate * 2);
    u16 (2);
    u16 (16);
    text ("data");
    u32 (dataBytes);
    for (const auto value : samples)
    {
        auto scaled = std::floor (value * 32767.0 + 0.5);
        scaled = scaled > 32767.0 ? 32767.0 : (scaled < -32768.0 ? -32768.0 : scaled);
        u16 (static_cast<std::uint32_t> (static_cast<std::uint16_t> (static_cast<std::int16_t> (scaled))));
    }

    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tulo_clickgen <output folder>\n");
        return 2;
    }
    const auto path = std::string (argv[1]) + "/metronome-classic.wav";
    if (! writeWav (path, synthesise()))
    {
        std::fprintf (stderr, "tulo_clickgen: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
