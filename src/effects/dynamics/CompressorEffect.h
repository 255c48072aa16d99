#pragma once

#include "effects/Effect.h"
#include "effects/dynamics/CompressorGainLaw.h"
#include "engine/dsp/LevelConversions.h"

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

    /** The gains' recursions of compressors in one mode run side by side. */
    void processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const* transports, int count,
                            int numSamples) override;

    /** The output level in dB, following the output's RMS with a 300 ms time constant. */
    float meterLevelDb() const override { return meterDb.load (std::memory_order_relaxed); }

private:
    // Stretches of 128 samples (a block the render makes is one); the meter steps every 64.
    static constexpr int stretch = 128;
    static constexpr int meterStep = 64;

    /** One call's curve and channels, as its start leaves them. */
    struct Call
    {
        compressorGain::GainLaw law;
        float* left = nullptr;
        float* right = nullptr;
        int length = 0;
    };

    void clearState() noexcept;
    void updateRateCoefficients (double rate) noexcept;

    /** Advances the values; false when there is nothing to process. */
    bool beginCall (juce::AudioBuffer<float>& buffer, int numSamples, Call& call) noexcept;

    /** A stretch's levels in dB; its samples are made safe to square on the way. */
    void detect (float* left, float* right, float* levels, int m) noexcept;

    /** A stretch's gains applied, with their colour and the meter. */
    void colour (float* gains, const float* changes, float* left, float* right, int m) noexcept;

    /** The meter's reading once the call is done. */
    void finishCall() noexcept;

    // What depends only on the sample rate, worked out when it changes.
    double coefficientRate = 0.0;
    levelConversions::DetectorCoefficients detector;
    recursionScans::ConstantPole colourScan;
    float colourLeak = 0.0f, meterLeak = 0.0f;
    // The meter's step over n samples: its state times meterDecays[n], plus the powers
    // weighted by meterWeights[meterStep - n ..] (the latest sample weighs most).
    std::array<float, meterStep + 1> meterDecays {};
    std::array<float, meterStep> meterWeights {};

    recursionScans::ScanState detectorMeanSquare;
    float gainChangeDb = 0.0f;
    std::array<recursionScans::ScanState, 2> colourState {};
    float releaseMemory = 0.0f;
    float meterMeanSquare = 0.0f;
    std::atomic<float> meterDb { -120.0f };
};
} // namespace tulo
