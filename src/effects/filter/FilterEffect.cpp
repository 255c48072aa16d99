/*
 * Runs up to two channels through a state-variable filter and blends its three outputs by mode
 * weights. The parameters are read once per block as targets, and each sample moves the smoothed
 * values towards them, redesigning the coefficients only while cutoff or resonance is still away.
 * Preparing and resetting skip the glide and start from the targets with empty integrators. The
 * coefficients are shared by the channels, while each channel keeps its own pair of integrators.
 */
#include "effects/filter/FilterEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    // Used both to end a glide and to decide in process whether one is still needed, so the two
    // tests agree. It applies to octaves of cutoff and to Q alike.
    constexpr float settled = 0.00001f;

    // Moves towards the target by the factor, landing on it once within the tolerance.
    inline float glide (float value, float target, float factor) noexcept
    {
        value += (target - value) * factor;
        return std::abs (target - value) <= settled ? target : value;
    }
} // namespace

FilterEffect::FilterEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("mode", "Mode", 0.0f, 2.0f, 0.0f, "", 1.0f, { "Low-pass", "High-pass", "Notch" }),
        makeParamDescriptor ("cutoff", "Cutoff", 20.0f, 20000.0f, 1000.0f, "Hz", 0.25f),
        makeParamDescriptor ("resonance", "Resonance", 0.5f, 12.0f, 0.707f, "Q", 0.4f),
    });
}

// The cutoff is held to 0.45 of the sample rate, below the tangent's pole at Nyquist: at 44100 Hz
// a setting of 20000 Hz becomes 19845 Hz. Before a rate is known 20000 Hz stands in, so snapping
// still works. The chosen mode gets weight 1 and the others 0.
FilterEffect::Targets FilterEffect::currentTargets() const noexcept
{
    const auto limit = sampleRate > 0.0 ? static_cast<float> (0.45 * sampleRate) : 20000.0f;
    const auto hertz = juce::jlimit (20.0f, limit, values[cutoff].load (std::memory_order_relaxed));

    Targets targets { std::log2 (hertz), juce::jlimit (0.5f, 12.0f, values[resonance].load (std::memory_order_relaxed)), {} };
    targets.weights[(size_t) choiceIndex (mode)] = 1.0f;
    return targets;
}

void FilterEffect::snapToTargets() noexcept
{
    const auto targets = currentTargets();
    smoothedLog2Cutoff = targets.log2Cutoff;
    smoothedQ = targets.q;
    smoothedWeights = targets.weights;
    // The smoothed values now equal the targets, so process would see nothing to glide; the flag
    // forces the design on the next sample.
    coefficientsValid = false;
}

// Solves the implicit trapezoidal loop in advance, so that a sample needs only multiplications and
// additions. With g = 1 and Q = 0.5, k is 2 and a1, a2 and a3 are all 0.25. It needs a positive
// sample rate, which process checks.
void FilterEffect::designCoefficients() noexcept
{
    const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * std::exp2 (static_cast<double> (smoothedLog2Cutoff)) / sampleRate));
    k = 1.0f / smoothedQ;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    coefficientsValid = true;
}

void FilterEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    if (sampleRate > 0.0)
    {
        // The factor for a 20 ms time constant: at 48000 Hz about 0.00104 per sample, which covers
        // 63% of a step in 20 ms.
        glideFactor = static_cast<float> (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
        crossfadeFactor = static_cast<float> (1.0 - std::exp (-1.0 / (0.01 * sampleRate)));
    }
    snapToTargets();
    integrators = {};
}

void FilterEffect::reset()
{
    Effect::reset();
    snapToTargets();
    integrators = {};
}

void FilterEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    // Written as a negated comparison, the rate test also turns away NaN.
    if (n < 1 || channels == 0 || ! (sampleRate > 0.0))
        return;

    const auto targets = currentTargets();
    effectMath::zeroNonFinite (buffer, 2, n);
    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int i = 0; i < n; ++i)
    {
        if (! coefficientsValid || std::abs (smoothedLog2Cutoff - targets.log2Cutoff) > settled || std::abs (smoothedQ - targets.q) > settled)
        {
            smoothedLog2Cutoff = glide (smoothedLog2Cutoff, targets.log2Cutoff, glideFactor);
            smoothedQ = glide (smoothedQ, targets.q, glideFactor);
            designCoefficients();
        }

        // The weights land on their targets once inaudibly close, before they could turn
        // into denormals.
        for (size_t w = 0; w < smoothedWeights.size(); ++w)
        {
            // Rising and falling weights move by the same factor, so their sum stays at about one
            // during a crossfade.
            smoothedWeights[w] += (targets.weights[w] - smoothedWeights[w]) * crossfadeFactor;
            if (std::abs (targets.weights[w] - smoothedWeights[w]) < 1.0e-7f)
                smoothedWeights[w] = targets.weights[w];
        }

        for (int c = 0; c < channels; ++c)
        {
            auto& [s1, s2] = integrators[(size_t) c];
            const auto x = samples[c][i];
            const auto d = x - s2;
            // Both outputs are computed from the old states, so the integrators may be updated
            // only after band and low are known.
            const auto band = a1 * s1 + a2 * d;
            const auto low = s2 + a2 * s1 + a3 * d;
            s1 = 2.0f * band - s1;
            s2 = 2.0f * low - s2;
            const auto high = x - k * band - low;
            // The notch is the sum of the high-pass and the low-pass. Since all three outputs come
            // from the same states, a mode change needs no second filter.
            samples[c][i] = high * smoothedWeights[1] + low * smoothedWeights[0] + (high + low) * smoothedWeights[2];
        }
    }

    for (auto& channel : integrators)
        for (auto& state : channel)
            state = effectMath::flushed (state, 1.0e-20f);
}
} // namespace tulo
