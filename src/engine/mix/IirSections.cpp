/*
 * Turns a band's shape and gain factor into five float coefficients, and clears from samples and
 * filter state the values that would upset a recursion. A design runs from the band's kind and
 * capped frequency through one of the framework's double-precision designs into the shared
 * normalisation, so coefficients are rounded to float only at the end. Nothing is kept between
 * calls: callers own the coefficients, states and buffers.
 */
#include "engine/mix/IirSections.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && ! defined(__clang__)
// The vectors never cross a call between the versions of a cloned loop.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tulo::iir
{
SectionCoefficients normalise (const std::array<double, 6>& raw) noexcept
{
    // A zero a0 gives an all-zero section, which falls silent once its state has run out, instead
    // of infinite coefficients. Otherwise b0 = 2 with a0 = 4 becomes 0.5.
    const auto inverse = raw[3] != 0.0 ? 1.0 / raw[3] : 0.0;
    return { static_cast<float> (raw[0] * inverse), static_cast<float> (raw[1] * inverse), static_cast<float> (raw[2] * inverse),
             static_cast<float> (raw[4] * inverse), static_cast<float> (raw[5] * inverse) };
}

SectionCoefficients highShelf (double sampleRate, float frequency, float q, double gainFactor) noexcept
{
    return normalise (juce::dsp::IIR::ArrayCoefficients<double>::makeHighShelf (sampleRate, frequency, q, gainFactor));
}

SectionCoefficients lowShelf (double sampleRate, float frequency, float q, double gainFactor) noexcept
{
    return normalise (juce::dsp::IIR::ArrayCoefficients<double>::makeLowShelf (sampleRate, frequency, q, gainFactor));
}

SectionCoefficients peak (double sampleRate, float frequency, float q, double gainFactor) noexcept
{
    return normalise (juce::dsp::IIR::ArrayCoefficients<double>::makePeakFilter (sampleRate, frequency, q, gainFactor));
}

float bandFrequency (const BandShape& shape, double sampleRate) noexcept
{
    // The cap keeps the design below half the sample rate, the upper limit for these filters: at
    // 44100 Hz a 22000 Hz band is designed at 21609 Hz.
    return juce::jmin (0.49f * static_cast<float> (sampleRate), shape.frequency);
}

SectionCoefficients design (const BandShape& shape, double sampleRate, double gainFactor) noexcept
{
    const auto frequency = bandFrequency (shape, sampleRate);
    switch (shape.kind)
    {
        case SectionKind::highShelf: return highShelf (sampleRate, frequency, shape.q, gainFactor);
        case SectionKind::peak: return peak (sampleRate, frequency, shape.q, gainFactor);
        case SectionKind::lowShelf: break;
    }
    return lowShelf (sampleRate, frequency, shape.q, gainFactor);
}

void assign (juce::dsp::IIR::Coefficients<float>& target, const SectionCoefficients& section)
{
    auto& storage = target.coefficients;
    // Clearing without freeing lets the adds below reuse the storage. Five values, with a0 left
    // out, are how the framework recognises a second-order filter.
    storage.clearQuick();
    storage.ensureStorageAllocated (8);
    for (auto value : { section.b0, section.b1, section.b2, section.a1, section.a2 })
        storage.add (value);
}

double decibelsToGainFactor (float decibels) noexcept
{
    return decibels <= -100.0f ? 0.0 : std::pow (10.0, static_cast<double> (decibels) * 0.05);
}

void snapToZero (SectionState& state) noexcept
{
    juce::dsp::util::snapToZero (state.s1);
    juce::dsp::util::snapToZero (state.s2);
}

TULO_TARGET_CLONES bool replaceNonFinite (float* samples, int numSamples) noexcept
{
    // By the exponent bits and integer masks rather than a branch per sample, so that it vectorises.
    constexpr int width = 8;
    // A buffer shorter than one group goes sample by sample, since the final overlapping group
    // would start before its first sample. An empty one returns true.
    if (numSamples < width)
    {
        std::uint32_t anyNonFinite = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto bits = std::bit_cast<std::uint32_t> (samples[i]);
            // All exponent bits set means infinity or NaN; clearing the whole word leaves +0.
            const auto nonFinite = vectorMath::mask ((bits & 0x7f800000u) == 0x7f800000u);
            samples[i] = std::bit_cast<float> (bits & ~nonFinite);
            anyNonFinite |= nonFinite;
        }
        return anyNonFinite == 0;
    }

    // Groups of eight, the last eight samples as one more group where the groups leave some
    // over: a sample replaced is 0 by then, finite, so a sample seen twice changes nothing.
    typedef std::uint32_t Group __attribute__ ((vector_size (32)));
    Group anyNonFinite {};
    const auto replace = [samples, &anyNonFinite] (int start) noexcept
    {
        Group bits;
        std::memcpy (&bits, samples + start, sizeof bits);
        const auto nonFinite = (Group) ((bits & 0x7f800000u) == 0x7f800000u);
        bits &= ~nonFinite;
        anyNonFinite |= nonFinite;
        std::memcpy (samples + start, &bits, sizeof bits);
    };
    int start = 0;
    for (; start + width <= numSamples; start += width)
        replace (start);
    // With 20 samples the groups start at 0 and 8, and the last one, at 12, covers 12 to 19 and so
    // goes over 12 to 15 twice.
    if (start < numSamples)
        replace (numSamples - width);
    std::uint64_t words[4];
    std::memcpy (words, &anyNonFinite, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}
} // namespace tulo::iir
