#include "engine/mix/StripCompressor.h"

#include "engine/dsp/LevelConversions.h"
#include "engine/dsp/TargetClones.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The largest sample the detector takes: two squares of it still add up to a finite float.
    constexpr float largestSquarable = 1.0e19f;

    // Both channels take the stretch's gains.
    TULO_TARGET_CLONES void applyGains (const float* gains, float* left, float* right, int m) noexcept
    {
        for (int i = 0; i < m; ++i)
            left[i] *= gains[i];
        if (right != nullptr)
            for (int i = 0; i < m; ++i)
                right[i] *= gains[i];
    }

} // namespace

namespace stripGain
{
    TULO_TARGET_CLONES float follow (const Curve& curveIn, const float* levels, float g, float* gains, int m) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        const auto curve = curveIn;
        m = m < mostSamples ? m : mostSamples;

        // The curve waits on nothing, so it runs first and vectorises (a soft knee 6 dB wide);
        // the loop that waits on itself keeps only the gain's own arithmetic.
        float targets[mostSamples];
        for (int i = 0; i < m; ++i)
        {
            const auto over = levels[i] - curve.threshold;
            const auto knee = (over + 3.0f) * (over + 3.0f) / 12.0f;
            const auto above = select (mask ((over > -3.0f) & (over < 3.0f)), knee, select (mask (over < 0.0f), 0.0f, over));
            targets[i] = above * curve.slope;
        }
        for (int i = 0; i < m; ++i)
        {
            const auto target = targets[i];
            g = target + (g - target) * (g > target ? curve.attack : curve.release);
            gains[i] = g + curve.makeup;
        }
        return g;
    }
} // namespace stripGain

StripCompressor::StripCompressor() = default;

void StripCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    timeRate = sampleRate;
    const auto rate = static_cast<float> (timeRate);
    detector.set (1.0f - std::exp (-1.0f / (0.03f * rate)), 0.5f);
    attack = std::exp (-1.0f / (0.01f * rate));
    release = std::exp (-1.0f / (0.12f * rate));
    amount.reset (static_cast<int> (std::floor (sampleRate * 0.025f)));
    amount.setCurrentAndTargetValue (0.0f);
    reset();
}

void StripCompressor::reset() noexcept
{
    meanSquare.reset();
    gainDb = 0.0f;
}

void StripCompressor::process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto value = amount.skip (juce::jmax (0, glideSamples));
    if (value == 0.0f)
        return;

    const auto a = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    const auto ratio = 1.0f + 5.0f * a;
    const auto threshold = -30.0f * a;
    const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
    const auto slope = 1.0f / ratio - 1.0f;

    const stripGain::Curve curve { threshold, slope, makeup, attack, release };
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (buffer.getNumChannels() == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // In stretches of up to 64 samples: the detector's recursion, then the levels (no
    // recursion, so they vectorise), then the gain's recursion, then the gains and the
    // multiplication (vectorised again).
    constexpr int stretch = 64;
    static_assert (stretch <= stripGain::mostSamples);
    float levels[stretch];
    float gains[stretch];

    for (int start = 0; start < n; start += stretch)
    {
        const auto m = juce::jmin (stretch, n - start);
        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;

        // A non-finite sample would freeze the detector at NaN, and one whose square
        // overflows at infinity: treat both as silence.
        for (int i = 0; i < m; ++i)
        {
            if (! (std::abs (l[i]) <= largestSquarable))
                l[i] = 0.0f;
            if (r != nullptr && ! (std::abs (r[i]) <= largestSquarable))
                r[i] = 0.0f;
        }

        // An input so loud that its square overflows starts the detector again from silence.
        levelConversions::detectMeanSquares (l, r, meanSquare, detector, levels, m);

        levelConversions::meanSquaresToDecibels (levels, m);

        const auto g = stripGain::follow (curve, levels, gainDb, gains, m);
        gainDb = std::isfinite (g) ? g : 0.0f;

        levelConversions::decibelsToGains (gains, m);
        applyGains (gains, l, r, m);
    }
}

} // namespace tulo
