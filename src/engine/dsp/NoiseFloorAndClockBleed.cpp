/*
 * Adds scaled normal noise and up to three sine tones to a buffer, sample by sample. The
 * constructor fills the noise table once, and configuring restarts the tone phases and the table
 * position. Processing then advances both, so consecutive blocks continue one stream.
 */
#include "engine/dsp/NoiseFloorAndClockBleed.h"

#include "engine/dsp/PolarNormalSource.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr std::array<float, NoiseFloorAndClockBleed::numTones> toneAmplitudes { 0.00015f, 0.00008f, 0.00006f };
    // The table's draws have unit variance, so this factor is the noise's RMS: 10^(−70 / 20) ≈
    // 0.000316.
    constexpr float noiseAmplitude = 0.00031623f;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

NoiseFloorAndClockBleed::NoiseFloorAndClockBleed()
{
    PolarNormalSource normal (4242);
    for (auto& value : noiseTable)
        value = static_cast<float> (normal.next());

    setTones ({ 1150.0, 6510.0, 12990.0 });
}

void NoiseFloorAndClockBleed::configure (double newRate, bool noiseFloorOn, bool clockBleedOn) noexcept
{
    rate = newRate;
    noiseFloorEnabled = noiseFloorOn;
    clockBleedEnabled = clockBleedOn;

    // Must follow the rate's assignment, which it reads: at 2,000 Hz the 1,150 Hz tone goes off,
    // being above 1,000.
    setTones ({ 1150.0, rate * 0.25, rate * 0.499 });
}

void NoiseFloorAndClockBleed::setTones (const std::array<double, numTones>& frequencies) noexcept
{
    for (size_t k = 0; k < tones.size(); ++k)
    {
        auto& tone = tones[k];
        tone.frequency = frequencies[k];
        tone.enabled = tone.frequency < rate * 0.5;
        tone.phaseIncrement = rate > 0.0 ? static_cast<float> (2.0 * juce::MathConstants<double>::pi * tone.frequency / rate) : 0.0f;
        tone.phase = 0.0f;
    }
    noiseReadCount = 0;
}

void NoiseFloorAndClockBleed::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! noiseFloorEnabled && ! clockBleedEnabled)
        return;

    const auto numChannels = buffer.getNumChannels();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        float bleed = 0.0f;
        if (clockBleedEnabled)
        {
            for (size_t k = 0; k < tones.size(); ++k)
            {
                auto& tone = tones[k];
                if (! tone.enabled)
                    continue;

                bleed += std::sin (tone.phase) * toneAmplitudes[k];
                tone.phase += tone.phaseIncrement;
                // One subtraction is enough: an enabled tone lies below half the rate, so its
                // increment stays below pi.
                if (tone.phase >= twoPi)
                    tone.phase -= twoPi;
            }
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto value = bleed;
            // The count advances per channel: stereo frame 0 takes entries 0 and 1, so the table
            // repeats after 8,192 frames, while the bleed is common to both channels.
            if (noiseFloorEnabled)
                value += noiseTable[static_cast<size_t> (noiseReadCount++ % noiseTableSize)] * noiseAmplitude;

            auto& sample = buffer.getWritePointer (channel)[i];
            sample = juce::jlimit (-1.0f, 1.0f, sample + value);
        }
    }
}
} // namespace tulo
