/*
 * Builds the converter's error and dither tables once, then turns samples into 12-bit codes and
 * back with those errors added. convertSample reads the tables and keeps the previous code and a
 * decaying glitch for each slot; quantiseBuffer runs it over whole channels. Both slots share one
 * dither position, so the order of conversion decides which noise a sample gets.
 */
#include "engine/dsp/AdcModel.h"

#include "engine/dsp/BitDepthTruncation.h"
#include "engine/dsp/PolarNormalSource.h"

#include <cmath>

namespace tulo
{
AdcModel::AdcModel()
{
    // The weights are drawn before the dither, so changing the number or order of draws alters
    // both tables.
    PolarNormalSource normal (42);

    // Twelve bit weights in 12-bit steps; the two top bits are matched worst.
    std::array<double, 12> weights {};
    for (size_t bit = 0; bit < weights.size(); ++bit)
    {
        const auto scale = bit == 10 ? 0.35 * 2.0 : (bit == 11 ? 0.35 * 6.0 : 0.35);
        weights[bit] = scale * normal.next();
    }

    double total = 0.0;
    for (const auto w : weights)
        total += w;

    // The endpoint line is removed, and a transfer that would step backwards is held flat.
    double previous = -1.0e30;
    for (int i = 0; i < numCodes; ++i)
    {
        double u = 0.0;
        for (size_t bit = 0; bit < weights.size(); ++bit)
            if ((i >> bit) & 1)
                u += weights[bit];

        auto deviation = u - (static_cast<double> (i) / 4095.0) * total;
        // previous is the last code's level, deviation plus index. If that was 2048.6 and code
        // 2048 would land at 2047.9, its deviation becomes 0.6.
        if (previous > deviation + i)
            deviation = previous - i;
        inl[static_cast<size_t> (i)] = static_cast<float> (deviation);
        previous = deviation + i;
    }

    for (auto& value : ditherTable)
        value = static_cast<float> (normal.next());
}

void AdcModel::reset() noexcept
{
    previousCode.fill (noCode);
    glitch.fill (0.0f);
    ditherPosition = 0;
}

void AdcModel::clearSlot (int slot) noexcept
{
    const auto index = static_cast<size_t> (juce::jlimit (0, numSlots - 1, slot));
    previousCode[index] = noCode;
    glitch[index] = 0.0f;
}

float AdcModel::convertSample (float x, int slot) noexcept
{
    const auto s = static_cast<size_t> (juce::jlimit (0, numSlots - 1, slot));

    // jlimit lets NaN through; it would fail the comparison with -32768 below and come out as
    // negative full scale.
    if (std::isnan (x))
        x = 0.0f;
    auto c = static_cast<double> (juce::jlimit (-1.0f, 1.0f, x)) * 32768.0;

    if (switches.comparatorDither)
    {
        c += static_cast<double> (ditherTable[static_cast<size_t> (ditherPosition % ditherTableSize)]) * 0.72 + 0.32;
        ++ditherPosition;
    }

    const auto d = std::nearbyint (c); // the default rounding mode: halves to even
    int code = -2048;
    int index = 0;
    float output = -1.0f;
    if (d >= -32768.0)
    {
        // Clearing the low four bits rounds down, below zero too: -1 becomes -16, code -1, index
        // 2047.
        const auto value = static_cast<int> (std::min (d, 32767.0)) & ~15;
        output = static_cast<float> (value) / 32768.0f;
        code = value >> 4;
        index = juce::jlimit (0, numCodes - 1, code + 2048);
    }

    if (switches.dacInl)
        output += inl[static_cast<size_t> (index)] / 2048.0f;

    // After a clear there is nothing to compare with, and adding 2048 to noCode would overflow.
    if (previousCode[s] != noCode)
    {
        if (switches.carryGlitch)
        {
            const auto changed = index ^ (previousCode[s] + 2048);
            if (changed != 0)
            {
                // The highest changed bit sets the size: index 2047 to 2048 flips all twelve bits
                // and adds 0.6 of a step.
                int bit = 11;
                while (bit > 0 && ((changed >> bit) & 1) == 0)
                    --bit;
                const auto size = static_cast<float> (1 << bit) * 0.6f / 2048.0f;
                glitch[s] += code < previousCode[s] ? -size : size;
            }
        }

        if (switches.settling)
            output -= static_cast<float> (code - previousCode[s]) * (1.0f / 4096.0f) * 0.3f / 2048.0f;
    }

    if (switches.carryGlitch)
    {
        output += glitch[s] / 2048.0f;
        glitch[s] *= 0.45f;
    }

    previousCode[s] = code;
    return output;
}

void AdcModel::quantiseBuffer (juce::AudioBuffer<float>& buffer, int bitDepth) noexcept
{
    if (bitDepth >= 16)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto slot = std::min (channel, 1);
        // Channels past the second reuse slot 1, so it must be cleared each time; the dither
        // position runs on.
        clearSlot (slot);
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = bitDepth == 12 ? convertSample (samples[i], slot) : truncateToBitDepth (samples[i], bitDepth);
    }
}
} // namespace tulo
