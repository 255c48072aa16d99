#pragma once

#include "effects/eq/EightBandEqEffect.h"

#include <memory>

namespace tulo
{
/** An eight-band console equaliser, +-12 dB per band, whose bands narrow as they boost or cut,
    followed by a four-times oversampled asymmetric soft saturator and a DC blocker. The
    oversampler delays the output; `latencySamples` reports by how much. */
class Qv560EqEffect : public EightBandEqEffect
{
public:
    Qv560EqEffect();
    ~Qv560EqEffect() override;

    EffectType getType() const override { return EffectType::qv560Eq; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
    int latencySamples() const override { return latency; }

    /** The bandwidth of a band at a gain: 0.5 when flat, 3.0 at +-12 dB. */
    static float qForGain (float gainDb) noexcept;

private:
    BandShape shapeFor (int band, float gainDb) const noexcept override;
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int length, int channels) noexcept;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> silentPartner; // the oversampler always runs two channels
    int latency = 0;
    std::array<float, 2> dcPreviousInput {};
    std::array<float, 2> dcPreviousOutput {};
};
} // namespace tulo
