#pragma once

#include "effects/Effect.h"

#include <array>

namespace tulo
{
/** A state-variable filter (trapezoidal integrators) with low-pass, high-pass and notch
    outputs. It smooths its own controls per sample: cutoff (in log frequency) and resonance
    glide over about 20 ms, and a mode change crossfades the outputs over about 10 ms. */
class FilterEffect : public Effect
{
public:
    enum Param
    {
        mode,
        cutoff,
        resonance
    };

    FilterEffect();

    EffectType getType() const override { return EffectType::filter; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    struct Targets
    {
        float log2Cutoff, q;
        std::array<float, 3> weights; // low-pass, high-pass, notch
    };

    Targets currentTargets() const noexcept;
    void snapToTargets() noexcept;
    void designCoefficients() noexcept;

    std::array<std::array<float, 2>, 2> integrators {}; // [channel][s1, s2]
    float smoothedLog2Cutoff = 0.0f;
    float smoothedQ = 0.707f;
    std::array<float, 3> smoothedWeights { 1.0f, 0.0f, 0.0f };
    float k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float glideFactor = 1.0f;
    float crossfadeFactor = 1.0f;
    bool coefficientsValid = false;
};
} // namespace tulo
