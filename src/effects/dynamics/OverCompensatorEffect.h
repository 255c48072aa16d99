#pragma once

#include "effects/Effect.h"

#include <array>

namespace tulo
{
/** A look-ahead peak compressor. Its static curve has an exponential soft knee whose
    steepness is solved so that it meets the ratio line without a kink; the gain moves in two
    stages (an instant-attack peak stage, then a programme-dependent shaping stage that sets
    the audible attack and release); 60 % of the full-scale gain reduction is given back as
    make-up. The output lags the input by about 6 ms, which `latencySamples` reports. */
class OverCompensatorEffect : public Effect
{
public:
    enum Param
    {
        threshold,
        ratio,
        knee,
        attack,
        release
    };

    static constexpr int delaySize = 1024;

    OverCompensatorEffect();

    EffectType getType() const override { return EffectType::overCompensator; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
    int latencySamples() const override { return lookAhead; }

    /** The static curve's output amplitude for an input peak, with the current settings. */
    float curve (float x) const noexcept;

private:
    void updateParameters() noexcept;
    void solveKnee (float thresholdDb, float kneeDb, float ratioValue) noexcept;
    void updateShaping() noexcept;
    float kneeCurve (float x) const noexcept;

    std::array<std::array<float, delaySize>, 2> delay {};
    int lookAhead = 264, readIndex = 0, writeIndex = 264;

    float peakGain = 0.0f;
    float position = 1.0f, overshootPeak = -1.0f, shapingStep = 0.0f, shapingTarget = 1.0f;
    int shapingCounter = 0, parameterCounter = 0;

    float thresholdGain = 1.0f, slope = 1.0f, kneeEndDb = 0.0f, kneeEndGain = 1.0f, kneeEndOutputDb = 0.0f, steepness = 5.0f;
    float makeUp = 1.0f, attackLength = 1.0f;
    std::array<float, 5> releaseCoefficients {};
    float solvedThreshold = -1.0f, solvedKnee = -1.0f, solvedRatio = -1.0f;
};
} // namespace tulo
