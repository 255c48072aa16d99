#pragma once

#include "effects/Effect.h"
#include "effects/modulation/TempoSync.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace tulo
{
/** An auto-wah: a band-pass whose centre an LFO sweeps up to 2.5 octaves either way (its rate
    optionally following a tempo division), or the input's envelope sweeps upwards. The output
    is the band-pass alone. */
class AutoWahEffect : public Effect
{
public:
    enum Param
    {
        mode,
        rate,
        depth,
        sensitivity,
        resonance,
        centre,
        sync
    };

    AutoWahEffect();

    EffectType getType() const override { return EffectType::autoWah; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

private:
    bool envelopeMode() const noexcept;

    /** Writes the band-pass for the centre and Q into the filters' shared coefficients. */
    void design (float centreHz, float q) noexcept;
    void settleStates() noexcept;

    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    double envelopeRate = 44100.0;
    float meanSquare = 0.0f;
    double lfoRate = 44100.0;
    float lfoPhase = 0.0f;
    modulation::LfoShape lfoShape = modulation::LfoShape::sine;
};
} // namespace tulo
