/*
 * Generates hiss and short clicks and adds them to up to two channels. process turns the
 * parameters into one set of values per call, then draws random numbers per sample and channel;
 * they feed a decaying pop level and the hiss, whose sum goes through one low-pass per channel.
 * prepare and reset apply the seed and clear the pops and filters together, since a leftover of
 * either would colour the first samples.
 */
#include "effects/character/VinylEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float signedScale = 1.0f / 2147483648.0f; // u * 2^-31 - 1 lies in -1..1
    constexpr float unitScale = 1.0f / 4294967296.0f;

    using effectMath::flushed;
} // namespace

VinylEffect::VinylEffect() : SeededEffect (seedParam, 1000)
{
    setParamDescriptors ({
        makeParamDescriptor ("noise", "Noise", 0.0f, 100.0f, 35.0f, "%"),
        makeParamDescriptor ("crackle", "Crackle", 0.0f, 100.0f, 40.0f, "%"),
        makeParamDescriptor ("tone", "Tone", 500.0f, 12000.0f, 4500.0f, "Hz", 0.3f),
        makeParamDescriptor ("seed", "Seed", 1.0f, 127.0f, 1.0f, "", 1.0f, seedLabels()),
    });
}

void VinylEffect::clearState() noexcept
{
    pop = {};
    toneState = {};
    crackleCount = 0;
}

void VinylEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    applySeed();
    Effect::prepare (newSampleRate, newMaxBlockSize);
    clearState();
}

void VinylEffect::reset()
{
    applySeed();
    Effect::reset();
    clearState();
}

void VinylEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0)
        return;

    syncRampTargets (numSamples);
    followSeed();

    const auto noiseAmp = juce::jlimit (0.0f, 1.0f, advanceRamp (noise) * 0.01f) * 0.08f;
    const auto crackleRate = juce::jlimit (0.0f, 1.0f, advanceRamp (crackle) * 0.01f) * 0.02f;
    const auto toneHz = juce::jlimit (500.0f, 12000.0f, advanceRamp (tone));
    const auto sr = sampleRate > 0.0 ? static_cast<float> (sampleRate) : 44100.0f;
    // A one-pole coefficient from the corner frequency: 4500 Hz at 44.1 kHz gives 1 - exp
    // (-0.641), about 0.47.
    const auto c = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-juce::MathConstants<float>::twoPi * toneHz / sr));
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    // The output carries noise even when the input is silent, so a buffer flagged as clear must
    // lose that flag.
    buffer.setNotClear();

    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };
    for (int i = 0; i < n; ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            // One generator for both channels: three steps per sample and channel.
            const auto a = nextRandom();
            const auto b = nextRandom();
            // Drawn even when no crackle falls, so that turning Crackle does not shift the numbers
            // later samples get.
            const auto d = nextRandom();

            auto& level = pop[(size_t) ch];
            // The rate is a chance per sample: the default 40 % gives 0.008, about 350 crackles a
            // second and channel at 44.1 kHz. The strict comparison keeps a rate of 0 silent even
            // when b is 0.
            if (crackleRate > static_cast<float> (b) * unitScale)
            {
                level = juce::jlimit (-1.5f, 1.5f, level + (static_cast<float> (d) * signedScale - 1.0f) * 0.3f);
                ++crackleCount;
            }

            const auto x = level + (static_cast<float> (a) * signedScale - 1.0f) * noiseAmp;
            // The level decays after it is used, so a click of 0.3 sounds as 0.3, 0.18, 0.108 and
            // so on.
            level = flushed (level * 0.6f);

            auto& filtered = toneState[(size_t) ch];
            filtered = flushed (filtered + c * (x - filtered));
            samples[ch][i] += filtered;
        }
    }
}
} // namespace tulo
