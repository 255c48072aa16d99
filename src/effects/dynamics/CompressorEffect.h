#pragma once

#include "effects/Effect.h"

#include <array>
#include <atomic>

namespace tulo
{
/** The QVX160: an RMS compressor. In Auto its attack follows the overshoot and its release
    the recent amount of compression, always hard-kneed; in Manual the attack, release and
    soft knee apply. A faint harmonic colour grows with the gain reduction, and the output
    level feeds the rack's meter. */
class CompressorEffect : public Effect
{
public:
    enum Param
    {
        threshold,
        ratio,
        output,
        mode,
        attack,
        release,
        knee
    };

    CompressorEffect();

    EffectType getType() const override { return EffectType::qvx160Compressor; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

    /** The output level in dB, following the output's RMS with a 300 ms time constant. */
    float meterLevelDb() const override { return meterDb.load (std::memory_order_relaxed); }

private:
    void clearState() noexcept;

    float detectorMeanSquare = 0.0f;
    float gainChangeDb = 0.0f;
    std::array<float, 2> colourState {};
    float releaseMemory = 0.0f;
    float meterMeanSquare = 0.0f;
    std::atomic<float> meterDb { -120.0f };
};
} // namespace tulo
