#pragma once

#include "effects/Effect.h"
#include "effects/StereoDelayLine.h"
#include "effects/character/CookbookBiquad.h"

#include <array>

namespace tulo
{
/** A video-tape recorder: wow and drift through a modulated delay, a low-pass that depends on
    the tape speed, a low shelf, soft saturation, random tracking glitches and dropouts, and
    band-limited hiss. The output is fully wet and 8 ms late, which `latencySamples` reports.
    The random pattern restarts at every prepare and reset. */
class BlockbustaEffect : public Effect
{
public:
    enum Param
    {
        speed,
        tracking,
        wow,
        hiss,
        dropouts
    };

    BlockbustaEffect();

    EffectType getType() const override { return EffectType::blockbusta; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
    int latencySamples() const override { return latency; }

    /** Counts of the glitches and dropouts since the last clear. */
    juce::int64 glitches() const noexcept { return glitchCount; }
    juce::int64 dropoutEvents() const noexcept { return dropoutCount; }

private:
    struct SpeedSettings
    {
        float cutoff, wowScale, hissScale;
    };

    SpeedSettings speedTargets() const noexcept;
    void clearState() noexcept;
    void startEvents (float trackingAmount, float dropoutAmount, float samplesPerMs) noexcept;
    float perSampleValue (int paramIndex) noexcept;

    StereoDelayLine line;
    double wowSampleRate = 44100.0;
    float wowPhase = 0.0f;
    double flutterSampleRate = 44100.0;
    float flutterPhase = 0.0f;
    CookbookBiquad<float> shelf { 1.0e-15f };
    CookbookBiquad<float> hissHighPass { 1.0e-15f };
    CookbookBiquad<float> hissLowPass { 1.0e-15f };

    float sampleRateF = 44100.0f;
    int latency = 353;
    int driftInterval = 1, eventInterval = 1, fadeLength = 1;
    float driftCoeff = 0.0f, speedCoeff = 1.0f;

    float smoothedCutoff = 10000.0f, smoothedWowScale = 1.0f, smoothedHissScale = 1.0f;
    float svfA1 = 0.0f, svfA2 = 0.0f, svfA3 = 0.0f;
    std::array<float, 2> svfState1 {}, svfState2 {};
    float lastCutoff = -1.0f, lastHiss = -1.0f, lastHissScale = -1.0f, hissGain = 0.0f;

    float driftState = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0, eventCountdown = 0;
    int glitchLength = 0, glitchPos = 0;
    float glitchRate = 0.0f, glitchPhase = 0.0f;
    int dropoutLength = 0, dropoutPos = 0;
    float dropoutDepth = 0.0f;
    juce::int64 glitchCount = 0, dropoutCount = 0;
};
} // namespace tulo
