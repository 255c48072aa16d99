#include "effects/lofi/SaturationEffect.h"

#include "effects/EffectMath.h"
#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>

namespace tulo
{
namespace
{
    // effectMath::tanh with the polynomial exp and integer-mask selects, so that the loop
    // vectorises: the same branches, within a few float roundings of it.
    TULO_VECTOR_INLINE float saturatedSample (float sample, float drive, float output) noexcept
    {
        using vectorMath::mask;
        using vectorMath::select;
        const auto x = drive * sample;
        const auto bits = std::bit_cast<std::uint32_t> (x);
        const auto sign = bits & 0x80000000u;
        const auto magnitude = std::bit_cast<float> (bits & 0x7fffffffu);

        const auto square = x * x;
        const auto small = x * (1.0f - square * (1.0f / 3.0f - square * (2.0f / 15.0f)));
        const auto e = vectorMath::exp (-2.0f * select (mask (magnitude < 10.0f), magnitude, 0.0f));
        const auto large = std::bit_cast<float> (std::bit_cast<std::uint32_t> ((1.0f - e) / (1.0f + e)) | sign);
        const auto saturated = std::bit_cast<float> (0x3f800000u | sign); // ±1, and NaN stays NaN below

        auto y = select (mask (magnitude < 0.0125f), small, select (mask (magnitude < 10.0f), large, saturated));
        y = select (mask (x != x), x, y);
        return y * output;
    }

    TULO_TARGET_CLONES void saturate (float* samples, int n, float drive, float output) noexcept
    {
        constexpr int width = 8;
        if (n < width)
        {
            for (int i = 0; i < n; ++i)
                samples[i] = saturatedSample (samples[i], drive, output);
            return;
        }

        // Whole groups of eight, then the last eight samples as one more group from their
        // values before the groups ran (rather than a loop one sample at a time): each sample
        // is shaped once from what it was, whichever group shapes it.
        float last[width];
        for (int j = 0; j < width; ++j)
            last[j] = samples[n - width + j];
        const auto whole = n / width * width;
        for (int i = 0; i < whole; ++i)
            samples[i] = saturatedSample (samples[i], drive, output);
        if (whole < n)
            for (int j = 0; j < width; ++j)
                samples[n - width + j] = saturatedSample (last[j], drive, output);
    }
} // namespace

SaturationEffect::SaturationEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("drive", "Drive", 0.0f, 48.0f, 0.0f, "dB"),
                           makeParamDescriptor ("output", "Output", -24.0f, 24.0f, 0.0f, "dB") });
}

void SaturationEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    syncRampTargets (numSamples);
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    const auto drive = effectMath::decibelsToGain (advanceRamp (0));
    const auto output = effectMath::decibelsToGain (advanceRamp (1));

    for (int channel = 0; channel < buffer.getNumChannels() && n > 0; ++channel)
    {
        saturate (buffer.getWritePointer (channel), n, drive, output);
    }
}
} // namespace tulo
