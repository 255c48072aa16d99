#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace tulo
{
/** The converter's noise floor (about −70 dBFS of white noise) and three faint tones that
    its clocks bleed into the signal, added to imported samples after conversion. The noise
    comes from a fixed table, so the same import always gives the same result.

    Built on any thread (the table is drawn once, in the constructor); configured and run by
    one sample job at a time. */
class NoiseFloorAndClockBleed
{
public:
    static constexpr int noiseTableSize = 16384;
    static constexpr int numTones = 3;

    NoiseFloorAndClockBleed();

    /** Stores the rate and switches; tones at 1,150 Hz, rate / 4 and 0.499 × rate, each only
        below half the rate; restarts the noise table and the tone phases. */
    void configure (double rate, bool noiseFloorOn, bool clockBleedOn) noexcept;

    /** Adds bleed and noise to every channel, clipping to −1..1; nothing when both are off. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    const std::array<float, noiseTableSize>& getNoiseTable() const noexcept { return noiseTable; }

private:
    struct Tone
    {
        double frequency = 0.0;
        float phaseIncrement = 0.0f;
        float phase = 0.0f;
        bool enabled = true;
    };

    void setTones (const std::array<double, numTones>& frequencies) noexcept;

    double rate = 26040.0;
    bool noiseFloorEnabled = true;
    bool clockBleedEnabled = true;
    std::array<float, noiseTableSize> noiseTable {};
    std::uint64_t noiseReadCount = 0;
    std::array<Tone, numTones> tones;
};
} // namespace tulo
