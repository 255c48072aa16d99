/*
 * Runs eight peaking bands, a saturation stage at a higher rate and a DC blocker, in that order,
 * on the first two channels. `prepare` builds the oversampler and sizes the silent channel for the
 * prepared block, and `process` cuts longer blocks into chunks that fit. The filter, oversampler
 * and DC blocker states carry over from chunk to chunk, so chunks must run in time order.
 */
#include "effects/eq/Qv560EqEffect.h"

#include "effects/EffectMath.h"
#include "effects/eq/Qv560Saturation.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The pole is fixed per sample, so the blocker's corner scales with the sample rate: roughly 4
    // Hz at 48 kHz.
    constexpr float dcPole = 0.9995f;
} // namespace

Qv560EqEffect::Qv560EqEffect() : EightBandEqEffect (12.0f) {}

Qv560EqEffect::~Qv560EqEffect() = default;

float Qv560EqEffect::qForGain (float gainDb) noexcept
{
    // Bands narrow as they move away from 0 dB, alike for boost and cut: Q is 0.5 at 0 dB, about
    // 1.59 at 6 dB and 3 from 12 dB on.
    return 0.5f + 2.5f * std::pow (std::fmin (std::abs (gainDb), 12.0f) / 12.0f, 1.2f);
}

EightBandEqEffect::BandShape Qv560EqEffect::shapeFor (int, float gainDb) const noexcept
{
    return { eqDesign::Shape::peak, qForGain (gainDb) };
}

void Qv560EqEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    EightBandEqEffect::prepare (newSampleRate, newMaxBlockSize);

    // Two half-band stages of maximum quality, with the delay rounded to whole samples.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    // Allocates the oversampler's buffers for the largest chunk, which keeps that work out of
    // `process`.
    oversampler->initProcessing ((size_t) juce::jmax (maxBlockSize, 1));
    silentPartner.setSize (1, juce::jmax (maxBlockSize, 1));
    latency = static_cast<int> (std::round (oversampler->getLatencyInSamples()));

    dcPreviousInput = {};
    dcPreviousOutput = {};
}

void Qv560EqEffect::reset()
{
    EightBandEqEffect::reset();
    // There is no oversampler until `prepare` has run.
    if (oversampler != nullptr)
        oversampler->reset();
    dcPreviousInput = {};
    dcPreviousOutput = {};
}

void Qv560EqEffect::processChunk (juce::AudioBuffer<float>& buffer, int start, int length, int channels) noexcept
{
    if (channels > 0)
        processBands (buffer.getWritePointer (0, start), channels > 1 ? buffer.getWritePointer (1, start) : nullptr, length);

    if (oversampler == nullptr)
        return;

    // A mono buffer gets a silent second channel, as the oversampler's delay needs two.
    float* channelData[2] = { buffer.getWritePointer (0, start),
                              channels > 1 ? buffer.getWritePointer (1, start) : silentPartner.getWritePointer (0) };
    if (channels < 2)
        juce::FloatVectorOperations::clear (channelData[1], length);

    // The block refers to the buffer's own memory, so `processSamplesDown` writes the result back
    // in place.
    juce::dsp::AudioBlock<float> block (channelData, 2, (size_t) length);
    auto upsampled = oversampler->processSamplesUp (block);

    // Saturation adds harmonics; at four times the rate (two doubling stages) more of them fit
    // below half the sample rate instead of folding back as aliases.
    for (size_t channel = 0; channel < upsampled.getNumChannels(); ++channel)
        qv560Saturate (upsampled.getChannelPointer (channel), upsampled.getNumSamples());

    oversampler->processSamplesDown (block);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel, start);
        auto previousInput = dcPreviousInput[(size_t) channel];
        auto previousOutput = dcPreviousOutput[(size_t) channel];

        for (int i = 0; i < length; ++i)
        {
            const auto x = samples[i];
            // A constant input is drained away: a step from 0 to 1 gives 1, then 0.9995, then
            // about 0.999, falling towards 0.
            previousOutput = x - previousInput + dcPole * previousOutput;
            previousInput = x;
            samples[i] = previousOutput;
        }

        dcPreviousInput[(size_t) channel] = previousInput;
        dcPreviousOutput[(size_t) channel] = effectMath::flushed (previousOutput, 1.0e-20f);
    }
}

void Qv560EqEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    // Advances the glides before the early exit, so they keep time even when the buffer has no
    // channels.
    const auto gainsDb = advanceBandGains (n);

    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n == 0 || channels == 0)
        return;

    designBands (gainsDb);
    effectMath::zeroNonFinite (buffer, channels, n);

    // The oversampler holds at most the prepared block; a longer block runs in pieces.
    const auto capacity = oversampler != nullptr ? juce::jmax (maxBlockSize, 1) : n;
    // With 512 prepared samples, a block of 1000 runs as 512 and 488, both with the designs made
    // once above.
    for (int start = 0; start < n; start += capacity)
        processChunk (buffer, start, juce::jmin (capacity, n - start), channels);
}
} // namespace tulo
