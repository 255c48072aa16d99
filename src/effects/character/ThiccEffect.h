#pragma once

#include "effects/Effect.h"
#include "effects/character/CookbookBiquad.h"

#include <array>

namespace tulo
{
/** A sub-octave generator: it isolates the low band, flips a square wave at every second
    zero crossing of it (half the band's frequency), shapes, drives and filters that wave at
    the band's envelope and mixes it under the input. A gate closes it when the band falls
    silent or stops crossing zero. */
class ThiccEffect : public Effect
{
public:
    enum Param
    {
        sub,
        range,
        drive,
        tight
    };

    ThiccEffect();

    EffectType getType() const override { return EffectType::thicc; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    /** A linear glide of the sub level over 20 ms. */
    struct LevelSmoother
    {
        float current = 0.0f, target = 0.0f;
        int remaining = 0;
        float step = 0.0f;
        int length = 0;

        void setTarget (float newTarget) noexcept;
        float next() noexcept;
    };

    void clearState() noexcept;
    void updateFilters (float rangeHz, float tightness) noexcept;
    void updateDrive (float driveValue) noexcept;

    double sampleRateD = 44100.0;
    std::array<CookbookBiquad<double>, 4> isolate;
    std::array<CookbookBiquad<double>, 2> shape;
    CookbookBiquad<double> smooth { 1.0e-20 };
    double dcCoeff = 1.0, dcIn = 0.0, dcOut = 0.0;
    float envelope = 0.0f, attackCoeff = 0.0f, releaseCoeff = 0.0f;
    double polarity = 1.0;
    bool negativeSeen = false;
    int holdCount = 0, holdLength = 1;
    float gate = 0.0f, gateUpStep = 1.0f, gateDownStep = 1.0f;
    float driveAmount = 0.0f, driveNorm = 0.0f;
    float lastRange = -1.0f, lastTight = -1.0f, lastDrive = -1.0f;
    juce::int64 sampleCounter = 0;
    LevelSmoother subLevel;
};
} // namespace tulo
