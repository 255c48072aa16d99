#include "effects/dynamics/CompressorEffect.h"

#include "effects/EffectMath.h"
#include "effects/dynamics/CompressorGainLaw.h"
#include "engine/dsp/LevelConversions.h"
#include "engine/dsp/TargetClones.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // The largest sample the detector takes: two squares of it still add up to a finite float.
    constexpr float largestSquarable = 1.0e19f;

    struct Colour
    {
        const recursionScans::ConstantPole& scan;
        float colourLeak;
        const float* meterDecays;
        const float* meterWeights;
        int stretch;
    };

    // The gains applied, the faint colour that grows with the gain change, and the output meter.
    TULO_TARGET_CLONES void colourAndMeter (const Colour k, const float* gains, const float* changes, recursionScans::ScanState& leftState,
                                            recursionScans::ScanState& rightState,
                                            float& meterMeanSquare, float* l, float* r, int m) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        constexpr int most = 64;
        float weights[most], driven[most], states[most], powers[most];
        for (int i = 0; i < m; ++i)
            weights[i] = 1.0f + 0.06f * std::abs (changes[i]);

        const auto colour = [&] (float* x, recursionScans::ScanState& state)
        {
            // Held inside the floats, so that no infinite input reaches back into its group.
            constexpr auto largest = std::numeric_limits<float>::max();
            for (int i = 0; i < m; ++i)
            {
                const auto y = x[i] * gains[i];
                driven[i] = select (mask (y < -largest), -largest, select (mask (largest < y), largest, y));
            }
            k.scan.run (driven, state, states, m);

            for (int i = 0; i < m; ++i)
            {
                const auto y = driven[i];
                const auto w = weights[i];
                const auto sum = 0.8f * states[i] + y;
                const auto v = select (mask (sum < -1.0f), -1.0f, select (mask (1.0f < sum), 1.0f, sum));
                x[i] = y + 0.0015f * w * v * v + 0.02f * w * v * v * v;
            }
        };

        colour (l, leftState);
        for (int i = 0; i < m; ++i)
            powers[i] = l[i] * l[i];
        if (r != nullptr)
        {
            colour (r, rightState);
            for (int i = 0; i < m; ++i)
                powers[i] = (powers[i] + r[i] * r[i]) * 0.5f;
        }

        // The meter needs only its last value: a weighted sum, with no recursion.
        using recursionScans::Lanes;
        const auto* w = k.meterWeights + k.stretch - m;
        Lanes sums {};
        int i = 0;
        for (; i + recursionScans::width <= m; i += recursionScans::width)
            sums += recursionScans::load (w + i) * recursionScans::load (powers + i);
        auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
        for (; i < m; ++i)
            sum += w[i] * powers[i];
        meterMeanSquare = k.meterDecays[m] * meterMeanSquare + sum;
    }
} // namespace

CompressorEffect::CompressorEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("threshold", "Threshold", -40.0f, 0.0f, -12.0f, "dB"),
        makeParamDescriptor ("ratio", "Ratio", 1.0f, 40.0f, 4.0f, ":1", 0.27f),
        makeParamDescriptor ("output", "Output", -20.0f, 20.0f, 0.0f, "dB"),
        makeParamDescriptor ("mode", "Mode", 0.0f, 1.0f, 0.0f, "", 1.0f, { "Auto", "Manual" }),
        makeParamDescriptor ("attack", "Attack", 0.1f, 200.0f, 10.0f, "ms", 0.23f),
        makeParamDescriptor ("release", "Release", 5.0f, 1000.0f, 100.0f, "ms", 0.3f),
        makeParamDescriptor ("knee", "Knee", 0.0f, 24.0f, 0.0f, "dB"),
    });
}

bool CompressorEffect::isParamEnabled (int paramIndex) const
{
    const auto manual = values[mode].load (std::memory_order_relaxed) >= 0.5f;
    return manual || (paramIndex != attack && paramIndex != release && paramIndex != knee);
}

void CompressorEffect::clearState() noexcept
{
    detectorMeanSquare.reset();
    gainChangeDb = 0.0f;
    colourState = {};
    releaseMemory = 0.0f;
    meterMeanSquare = 0.0f;
    meterDb.store (-120.0f, std::memory_order_relaxed);
}

void CompressorEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    clearState();
}

void CompressorEffect::reset()
{
    Effect::reset();
    clearState();
}

void CompressorEffect::updateRateCoefficients (double rate) noexcept
{
    coefficientRate = rate;
    detector.set (1.0f - effectMath::onePoleCoefficient (0.03, rate), 0.5f);
    colourLeak = 1.0f - effectMath::onePoleCoefficient (0.0008, rate);
    colourScan.set (colourLeak, 1.0f);
    meterLeak = 1.0f - effectMath::onePoleCoefficient (0.3, rate);
    const auto meterPole = 1.0 - static_cast<double> (meterLeak);
    for (int i = 0; i <= stretch; ++i)
        meterDecays[(size_t) i] = static_cast<float> (std::pow (meterPole, i));
    for (int i = 0; i < stretch; ++i)
        meterWeights[(size_t) (stretch - 1 - i)] = static_cast<float> (meterLeak * std::pow (meterPole, i));
}

void CompressorEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto numChannels = buffer.getNumChannels();
    if (n < 1 || numChannels == 0)
        return;

    syncRampTargets (numSamples);
    const auto thresholdDb = advanceRamp (threshold);
    const auto ratioValue = std::fmax (advanceRamp (ratio), 1.0f);
    const auto outputDb = advanceRamp (output);
    const auto attackMs = std::fmax (advanceRamp (attack), 0.01f);
    const auto releaseMs = std::fmax (advanceRamp (release), 0.01f);
    const auto kneeValue = advanceRamp (knee);
    const auto manual = values[mode].load (std::memory_order_relaxed) >= 0.5f;
    const auto kneeDb = manual && kneeValue > 0.0f ? kneeValue : 0.0f;

    const auto rate = usableSampleRate();
    if (rate != coefficientRate)
        updateRateCoefficients (rate);
    const auto slope = 1.0f / ratioValue - 1.0f;
    const auto msPerSample = static_cast<float> (1000.0 / rate);

    effectMath::zeroNonFinite (buffer, 2, n);
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    // A sample whose square would overflow the detector counts as silence, as a non-finite one.
    for (int i = 0; i < n; ++i)
    {
        left[i] = std::abs (left[i]) <= largestSquarable ? left[i] : 0.0f;
        if (right != nullptr)
            right[i] = std::abs (right[i]) <= largestSquarable ? right[i] : 0.0f;
    }

    // In stretches: the detector's recursion, then its levels in dB (vectorised), then the gain's
    // recursion, then the gain factors (vectorised again), then the colour and the meter.
    float levels[stretch];
    float gains[stretch];
    float changes[stretch];

    static_assert (stretch <= compressorGain::mostSamples);
    compressorGain::GainLaw law;
    law.thresholdDb = thresholdDb;
    law.kneeDb = kneeDb;
    law.slope = slope;
    law.outputDb = outputDb;
    law.manual = manual;
    law.manualAttack = manual ? effectMath::onePoleCoefficientForMs (attackMs, rate) : 0.0f;
    law.manualRelease = manual ? effectMath::onePoleCoefficientForMs (releaseMs, rate) : 0.0f;
    law.memoryRise = msPerSample / 250.0f;
    law.memoryFall = msPerSample / 500.0f;
    law.rate = static_cast<float> (rate);
    const Colour tint { colourScan, colourLeak, meterDecays.data(), meterWeights.data(), stretch };

    for (int start = 0; start < n; start += stretch)
    {
        const auto m = juce::jmin (stretch, n - start);
        auto* l = left + start;
        auto* r = right != nullptr ? right + start : nullptr;

        levelConversions::detectMeanSquares (l, r, detectorMeanSquare, detector, levels, m);
        levelConversions::meanSquaresToDecibels (levels, m);
        compressorGain::follow (law, levels, gainChangeDb, releaseMemory, changes, gains, m);
        levelConversions::decibelsToGains (gains, m);
        colourAndMeter (tint, gains, changes, colourState[0], colourState[1], meterMeanSquare, l, r, m);
    }

    // Inputs too loud to square would leave the meter at infinity; it starts again from silence.
    meterMeanSquare = effectMath::flushed (meterMeanSquare);

    const auto level = effectMath::meanSquareDb (meterMeanSquare);
    meterDb.store (level >= -200.0f && level <= 200.0f ? level : -120.0f, std::memory_order_relaxed);
}
} // namespace tulo
