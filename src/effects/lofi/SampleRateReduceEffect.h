#pragma once

#include "effects/Effect.h"

#include <array>

namespace tulo
{
/** Sample and hold by a factor of 1..64; the hold phase runs on across blocks, and a
    fractional factor alternates hold lengths so that the average hold equals it. */
class SampleRateReduceEffect : public Effect
{
public:
    SampleRateReduceEffect();

    EffectType getType() const override { return EffectType::sampleRateReduce; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    void clearHold() noexcept;

    std::array<float, 2> held {};
    std::array<float, 2> counter {};
};
} // namespace tulo
