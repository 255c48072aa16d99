#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/* The framework's standard shelf and peak sections (`juce::dsp::IIR` designs), designed in
   double and kept as five normalised float coefficients, with a transposed-direct-form-II
   state of our own: a redesign on the audio thread allocates nothing (the framework's make…
   functions return freshly allocated objects), and a cascade runs in one pass. */
namespace tulo::iir
{
/** b0, b1, b2, a1, a2, normalised by a0. Unity (pass-through) by default. */
struct SectionCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** The two state values of a transposed-direct-form-II section. */
struct SectionState
{
    float s1 = 0.0f, s2 = 0.0f;

    void reset() noexcept { s1 = s2 = 0.0f; }
};

/** One sample through one section, as the framework's second-order filter computes it. */
inline float processSection (const SectionCoefficients& c, SectionState& state, float x) noexcept
{
    const auto y = c.b0 * x + state.s1;
    state.s1 = c.b1 * x - c.a1 * y + state.s2;
    state.s2 = c.b2 * x - c.a2 * y;
    return y;
}

/** Normalises a raw design {b0, b1, b2, a0, a1, a2}. */
SectionCoefficients normalise (const std::array<double, 6>& raw) noexcept;

SectionCoefficients highShelf (double sampleRate, float frequency, float q, double gainFactor) noexcept;
SectionCoefficients lowShelf (double sampleRate, float frequency, float q, double gainFactor) noexcept;
SectionCoefficients peak (double sampleRate, float frequency, float q, double gainFactor) noexcept;

enum class SectionKind
{
    highShelf,
    peak,
    lowShelf
};

/** One band of an EQ or voicing filter: its kind of section, nominal frequency and Q. */
struct BandShape
{
    SectionKind kind;
    float frequency;
    float q;
};

/** The band's nominal frequency, at most 0.49 × the rate (computed in float). */
float bandFrequency (const BandShape& shape, double sampleRate) noexcept;

/** The band's section at `bandFrequency` with the gain factor. */
SectionCoefficients design (const BandShape& shape, double sampleRate, double gainFactor) noexcept;

/** Writes the section into a framework coefficient set (allocates only the first time the
    set receives a second-order design). */
void assign (juce::dsp::IIR::Coefficients<float>& target, const SectionCoefficients& section);

/** 10^(dB / 20), or 0 at −100 dB and below. */
double decibelsToGainFactor (float decibels) noexcept;

/** Snaps denormal state values to zero, once per block. */
void snapToZero (SectionState& state) noexcept;

/** True when every sample is finite; otherwise replaces the non-finite ones by 0. */
bool replaceNonFinite (float* samples, int numSamples) noexcept;
} // namespace tulo::iir
