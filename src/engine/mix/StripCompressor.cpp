#include "engine/mix/StripCompressor.h"

#include <cmath>

namespace tulo
{
StripCompressor::StripCompressor() = default;

void StripCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    timeRate = sampleRate;
    amount.reset (static_cast<int> (std::floor (sampleRate * 0.025f)));
    amount.setCurrentAndTargetValue (0.0f);
    reset();
}

void StripCompressor::reset() noexcept
{
    meanSquare = 0.0f;
    gainDb = 0.0f;
}

void StripCompressor::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto value = amount.skip (numSamples);
    if (value == 0.0f)
        return;

    const auto a = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    const auto ratio = 1.0f + 5.0f * a;
    const auto threshold = -30.0f * a;
    const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
    const auto slope = 1.0f / ratio - 1.0f;

    const auto rate = static_cast<float> (timeRate);
    const auto detector = std::exp (-1.0f / (0.03f * rate));
    const auto attack = std::exp (-1.0f / (0.01f * rate));
    const auto release = std::exp (-1.0f / (0.12f * rate));

    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (buffer.getNumChannels() == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        auto l = left[i];
        auto r = right != nullptr ? right[i] : l;

        // A non-finite sample would freeze the detector at NaN: treat it as silence.
        if (! std::isfinite (l))
            l = 0.0f;
        if (! std::isfinite (r))
            r = 0.0f;

        meanSquare += ((l * l + r * r) * 0.5f - meanSquare) * (1.0f - detector);

        const auto power = juce::jmax (meanSquare, 0.0f);
        // 20 log10 (sqrt (power)), floored at −120 dB.
        const auto level = power > 0.0f ? juce::jmax (10.0f * std::log10 (power), -120.0f) : -120.0f;

        const auto over = level - threshold;
        const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f
                                                         : juce::jmax (over, 0.0f);
        const auto target = above * slope;

        gainDb = target + (gainDb - target) * (gainDb > target ? attack : release);

        const auto totalDb = gainDb + makeup;
        const auto g = totalDb <= -100.0f ? 0.0f : std::exp (totalDb * 0.11512925465f); // 10^(dB / 20)

        left[i] = l * g;
        if (right != nullptr)
            right[i] = r * g;
    }
}
} // namespace tulo
